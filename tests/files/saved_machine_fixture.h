#pragma once
// What the state and replay file tests share: a hand-built cartridge whose state depends on the
// joypad, a machine run on it with input, a folder of its own for the files, the rewriting of a
// file's bytes that a damaged or hand-made file needs, and the files of earlier formats kept in
// fixtures/.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "files/cartridge_file.h"
#include "files/file_envelope.h"
#include "files/file_sections.h"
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

  // The offset in the file of the contents of the section of this tag, which the file holds.
  static size_t SectionAt(const std::vector<uint8_t>& bytes, std::string_view tag) {
    for (size_t at = files::EnvelopeHeaderBytes; at + files::SectionHeaderBytes <= bytes.size() - 20;) {
      const size_t length = Little(bytes, at + 4, 4);
      if (std::string_view(reinterpret_cast<const char*>(&bytes[at]), 4) == tag) return at + files::SectionHeaderBytes;
      at += files::SectionHeaderBytes + length;
    }
    ADD_FAILURE() << "no section " << tag;
    return 0;
  }

  // The length of the section whose contents start at `contents`, set to what follows them up to
  // `end` (an offset in the file).
  static void SetSectionLength(std::vector<uint8_t>& bytes, size_t contents, size_t end) {
    const auto length = static_cast<uint32_t>(end - contents);
    for (int i = 0; i < 4; ++i) bytes.at(contents - 4 + i) = static_cast<uint8_t>(length >> (8 * i));
  }

  // A file of format 2 as format 1 held it: the same contents without the section headers, in the
  // order the sections come, which is format 1's order of the fields.
  static std::vector<uint8_t> FormatOne(const std::vector<uint8_t>& formatTwo) {
    std::vector<uint8_t> bytes(formatTwo.begin(), formatTwo.begin() + files::EnvelopeHeaderBytes);
    bytes[8] = 1;
    bytes[9] = 0;
    for (size_t at = files::EnvelopeHeaderBytes; at < formatTwo.size() - 20;) {
      const size_t length = Little(formatTwo, at + 4, 4);
      const auto contents = formatTwo.begin() + static_cast<std::ptrdiff_t>(at + files::SectionHeaderBytes);
      bytes.insert(bytes.end(), contents, contents + static_cast<std::ptrdiff_t>(length));
      at += files::SectionHeaderBytes + length;
    }
    bytes.insert(bytes.end(), 20, 0);
    FixBodyLength(bytes);
    Reseal(bytes);
    return bytes;
  }

  // The file with bytes put in at an offset (the header's length and the checksum made again), as
  // a later Tandra may add sections.
  static std::vector<uint8_t> Inserted(const std::vector<uint8_t>& bytes, size_t at, const std::vector<uint8_t>& more) {
    std::vector<uint8_t> changed = bytes;
    changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    FixBodyLength(changed);
    Reseal(changed);
    return changed;
  }

  // A section's header and contents.
  static std::vector<uint8_t> Section(std::string_view tag, const std::vector<uint8_t>& contents) {
    std::vector<uint8_t> bytes(tag.begin(), tag.end());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(contents.size() >> (8 * i)));
    bytes.insert(bytes.end(), contents.begin(), contents.end());
    return bytes;
  }

  static size_t Little(const std::vector<uint8_t>& bytes, size_t at, int width) {
    size_t value = 0;
    for (int i = 0; i < width; ++i) value |= size_t{bytes.at(at + i)} << (8 * i);
    return value;
  }

  std::filesystem::path dir_;
  std::vector<uint8_t> image_ = JoypadCartridge();
  files::Sha1Digest cartridge_{};
};

// The checked-in files of earlier formats and the demo cartridge image they were made for.
inline std::string FixturePath(const std::string& name) { return std::string(TANDRA_FILE_FIXTURES) + "/" + name; }

// The Ram of a machine as its SHA-1 in hex.
inline std::string RamHash(const std::array<uint8_t, RamSize>& ram) { return files::HexOf(files::Sha1Of(ram)); }

}  // namespace tandra::testing
