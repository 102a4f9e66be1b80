/*
 * Turns a frame or the machine's state into PNG bytes or lines of text. The frame-log and state
 * lines print their fields first and end in a SHA-1, so two runs can be compared without keeping
 * pictures or memory. Those functions return their result for the caller to write, while the trace
 * writes straight to its output file. The machine is only read.
 */
#include "tools/frame_output.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <vector>

#include "core/memory_bus.h"
#include "files/sha1.h"

namespace tandra::headless {

namespace {

// Packs 0xRRGGBB pixels as R, G, B with no row padding, so 0x123456 becomes 12 34 56 and the hash
// depends on nothing but the picture.
std::vector<uint8_t> RgbBytes(const FrameBuffer& screen) {
  std::vector<uint8_t> bytes;
  bytes.reserve(ScreenWidth * ScreenHeight * 3);
  for (uint32_t pixel : screen.Pixels) {
    bytes.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
    bytes.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(pixel & 0xFF));
  }
  return bytes;
}

}  // namespace

Result<std::string> ScreenshotPng(const FrameBuffer& screen) {
  QImage image(ScreenWidth, ScreenHeight, QImage::Format_RGB888);
  for (int y = 0; y < ScreenHeight; ++y) {
    // Asked for row by row, since QImage aligns rows to 32 bits and may pad them.
    uchar* line = image.scanLine(y);
    for (int x = 0; x < ScreenWidth; ++x) {
      uint32_t pixel = screen.Pixel(x, y);
      line[3 * x] = static_cast<uchar>(pixel >> 16);
      line[3 * x + 1] = static_cast<uchar>(pixel >> 8);
      line[3 * x + 2] = static_cast<uchar>(pixel);
    }
  }
  // Encoded in memory, so that writing the file goes through a write whose failure is seen.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return Error{"cannot encode the screenshot as PNG"};
  return png.toStdString();
}

std::string ScreenSha1(const FrameBuffer& screen) {
  return files::HexOf(files::Sha1Of(RgbBytes(screen)));
}

// The hash is taken even when drawn is false, and then describes whatever the buffer still holds.
std::string FrameLogLine(const Machine& m, int64_t frame, bool drawn, const FrameBuffer& screen) {
  char line[200];
  std::snprintf(line, sizeof line,
                "frame=%lld pc=%04x sp=%04x a=%02x f=%02x ly=%d div=%d stat=%02x if=%02x drawn=%d screen=",
                static_cast<long long>(frame), m.PC & 0xFFFF, m.SP & 0xFFFF, m.A, FlagsByte(m),
                ReadMem(m, AddrLY), ReadMem(m, AddrDIV), ReadMem(m, AddrSTAT), ReadMem(m, AddrIF),
                drawn ? 1 : 0);
  return line + ScreenSha1(screen);
}

std::string StateLine(const Machine& m) {
  std::vector<uint8_t> ram;
  ram.reserve(RamSize * 4);
  for (int32_t value : m.Ram) {
    const auto bits = static_cast<uint32_t>(value);
    // All 32 bits of an entry count, low byte first whatever the host's byte order: 0x12345678
    // goes in as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) ram.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
  }
  char breakText[8] = "none";
  if (m.BreakAddress >= 0 && m.BreakAddress <= 0xFFFF) {
    std::snprintf(breakText, sizeof breakText, "%04x", static_cast<unsigned>(m.BreakAddress));
  }
  char line[300];
  // PC and SP are not masked here as they are in the frame log, so a value beyond 16 bits would
  // show more than four digits.
  std::snprintf(line, sizeof line,
                "a=%02x f=%02x b=%02x c=%02x d=%02x e=%02x h=%02x l=%02x zf=%d cf=%d ime=%d pc=%04x sp=%04x "
                "opcode=%02x bank=%02x break=%s directions=%02x buttons=%02x ram=",
                static_cast<unsigned>(m.A), static_cast<unsigned>(FlagsByte(m)), static_cast<unsigned>(m.B),
                static_cast<unsigned>(m.C), static_cast<unsigned>(m.D), static_cast<unsigned>(m.E),
                static_cast<unsigned>(m.H), static_cast<unsigned>(m.L), m.FlagZ ? 1 : 0, m.FlagC ? 1 : 0,
                m.IME ? 1 : 0, static_cast<unsigned>(m.PC), static_cast<unsigned>(m.SP),
                static_cast<unsigned>(m.Opcode), static_cast<unsigned>(m.RomBank & 0xFFFF), breakText,
                static_cast<unsigned>(m.JoyDirections), static_cast<unsigned>(m.JoyButtons));
  return line + files::HexOf(files::Sha1Of(ram));
}

// Formatted by hand because it runs once per instruction. Nothing checks the buffer's end: a line
// is always 74 characters with its newline, so a new field must fit in the remaining 6 or line
// must grow.
void TraceWriter::operator()(const Machine& m) const {
  static constexpr char Hex[] = "0123456789ABCDEF";
  char line[80];
  char* out = line;
  auto put = [&](const char* text) {
    while (*text) *out++ = *text++;
  };
  // Writes exactly the given number of digits, highest first, and drops higher bits: 0x1A5 with 2
  // digits gives A5. The fixed line length rests on this.
  auto hex = [&](int32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = Hex[(value >> shift) & 0xF];
  };
  put("A:"), hex(m.A, 2), put(" F:"), hex(FlagsByte(m), 2);
  put(" B:"), hex(m.B, 2), put(" C:"), hex(m.C, 2), put(" D:"), hex(m.D, 2);
  put(" E:"), hex(m.E, 2), put(" H:"), hex(m.H, 2), put(" L:"), hex(m.L, 2);
  put(" SP:"), hex(m.SP & 0xFFFF, 4), put(" PC:"), hex(m.PC & 0xFFFF, 4), put(" PCMEM:");
  for (int i = 0; i < 4; ++i) {
    if (i) *out++ = ',';
    hex(ReadMem(m, m.PC + i), 2);
  }
  *out++ = '\n';
  file_->Write(line, static_cast<size_t>(out - line));
}

}  // namespace tandra::headless
