#pragma once
// What the state and replay file tests share: a hand-built cartridge whose state depends on the
// joypad, a machine run on it with input, a folder of its own for the files, and the rewriting of
// a file's bytes that a damaged or hand-made file needs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "files/file_envelope.h"
#include "files/sha1.h"

namespace tandra::testing {

// 32 KiB whose code reads the joypad and stores what it reads at HL, HL going up through the
// whole address space: the bank select, the joypad register and the DMA included. The V-blank
// entry falls through NOPs to the start again, its return address left on the stack.
inline std::vector<uint8_t> JoypadCartridge() {
  std::vector<uint8_t> image(32768, 0);
  const uint8_t code[] = {
      0x21, 0x00, 0xC0,  // 0x100 LD HL,0xC000
      0x3E, 0x20,        // 0x103 LD A,0x20
      0xE0, 0x00,        //       LDH (P1),A: the directions
      0xF0, 0x00,        //       LDH A,(P1)
      0x22,              //       LD (HL+),A
      0x18, 0xF7,        //       JR 0x103
  };
  std::copy(std::begin(code), std::end(code), image.begin() + 0x100);
  return image;
}

class SavedMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tandra-saved-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    cartridge_ = files::Sha1Of(image_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A machine with the cartridge loaded and nothing run.
  Machine Loaded() const {
    Machine m;
    EXPECT_TRUE(LoadCartridge(m, image_).Ok());
    return m;
  }

  // The cartridge run for a number of frames with the directions changing every few frames.
  Machine Played(int frames) const {
    Machine m = Loaded();
    m.BreakAddress = 0x1234;
    for (int frame = 0; frame < frames; ++frame) {
      m.JoyDirections = (frame / 3) % 16;
      (void)RunCpu(m, false);
    }
    return m;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  // A 4-byte little-endian value put at an offset of the file's body.
  static void PutBodyValue(std::vector<uint8_t>& bytes, size_t offset, int64_t value, int width) {
    for (int i = 0; i < width; ++i) {
      bytes.at(files::EnvelopeHeaderBytes + offset + i) = static_cast<uint8_t>(value >> (8 * i));
    }
  }

  // The checksum made again for the bytes as they now are, as a writer that put a bad field
  // there would have made it.
  static void Reseal(std::vector<uint8_t>& bytes) {
    const files::Sha1Digest checksum = files::Sha1Of(std::span(bytes).first(bytes.size() - 20));
    std::copy(checksum.begin(), checksum.end(), bytes.end() - 20);
  }

  // The body length the header gives, set to the body's length as it now is.
  static void FixBodyLength(std::vector<uint8_t>& bytes) {
    const auto body = static_cast<uint32_t>(bytes.size() - files::EnvelopeBytes);
    for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<uint8_t>(body >> (8 * i));
  }

  std::filesystem::path dir_;
  std::vector<uint8_t> image_ = JoypadCartridge();
  files::Sha1Digest cartridge_{};
};

}  // namespace tandra::testing
