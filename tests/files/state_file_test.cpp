// State files: a saved machine comes back whole, and every file that is not a good state file of
// the loaded cartridge is refused with its reason, the machine left exactly as it was.

#include <gtest/gtest.h>

#include "files/cartridge_file.h"
#include "files/state_file.h"
#include "tests/files/saved_machine_fixture.h"

namespace tandra::files {
namespace {

using StateFiles = testing::SavedMachineTest;

TEST_F(StateFiles, ASavedMachineComesBackWholeAndRunsOnAlike) {
  Machine played = Played(40);
  // A freshly loaded cartridge has bank 1 selected, so with bank 1 here a loader that forgot the
  // field would go unnoticed.
  ASSERT_NE(played.RomBank, 1) << "the run should have selected another bank";
  const std::string path = Path("slot.state");
  ASSERT_TRUE(WriteStateFile(path, played, cartridge_).Ok());
  EXPECT_EQ(std::filesystem::file_size(path), EnvelopeBytes + MachineSectionsBytes);
  // Nothing but the target is in the folder, so the writer left no temporary beside it.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"slot.state"});

  Machine loaded = Loaded();
  const Result<void> result = LoadStateFile(loaded, path, cartridge_);
  ASSERT_TRUE(result.Ok()) << result.Failure().Message;
  EXPECT_TRUE(loaded == played);
  // Both machines get the same directions, 0 to 4, for five more frames. A difference that affects
  // how the program runs has time to spread into Ram or the registers before the second
  // comparison.
  for (int frame = 0; frame < 5; ++frame) {
    played.JoyDirections = loaded.JoyDirections = frame;
    (void)RunCpu(played, false);
    (void)RunCpu(loaded, false);
  }
  EXPECT_TRUE(loaded == played);
}

TEST_F(StateFiles, WritingReplacesTheFileWholeOrLeavesItAlone) {
  const std::string path = Path("slot.state");
  // Three bytes that are no state file stand in the way, so the write has to succeed whatever the
  // target held, and the size checked next shows that nothing of them was added to the new file.
  Write(path, {1, 2, 3});
  ASSERT_TRUE(WriteStateFile(path, Played(2), cartridge_).Ok());
  EXPECT_EQ(std::filesystem::file_size(path), EnvelopeBytes + MachineSectionsBytes);

  Machine impossible = Played(2);
  // 0x10000 is one past the last address. The refusal comes from the machine's own field while
  // saving, so a state that could not be loaded again is never put on the disk.
  impossible.BreakAddress = 0x10000;
  EXPECT_EQ(WriteStateFile(Path("bad.state"), impossible, cartridge_).Failure().Message,
            "Cannot save the state \"" + Path("bad.state") +
                "\": the machine's field BreakAddress is 65536, outside 0 to 65535 and not -1 (none), which no "
                "file may hold.");
  EXPECT_EQ(WriteStateFile(dir_.string(), Played(2), cartridge_).Failure().Message,
            "Cannot save the state \"" + dir_.string() + "\": it is a folder.");
  // The parent folder does not exist and is not created; the reason in the message is the system's
  // own text for the error.
  EXPECT_EQ(WriteStateFile(Path("none/slot.state"), Played(2), cartridge_).Failure().Message,
            "Cannot save the state \"" + Path("none/slot.state") + "\": No such file or directory.");
  // After three refusals the folder still holds just the first file: no bad.state, no temporary
  // and no folder named none.
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"slot.state"});
}

// Offsets in the body of format 1, as the README's "File formats" gives them.
enum BodyOffset : size_t {
  // The fields are packed without padding: nine 4-byte values fill 0 to 35, three 1-byte flags
  // take 36 to 38, and BreakAddress follows at the odd offset 39. Five more 4-byte values end at
  // 63, where Ram starts.
  AtA = 0, AtB = 4, AtC = 8, AtD = 12, AtE = 16, AtH = 20, AtL = 24, AtPC = 28, AtSP = 32,
  AtFlagC = 36, AtFlagZ = 37, AtIME = 38, AtBreakAddress = 39, AtOpcode = 43, AtRomBankCount = 47,
  AtRomBank = 51, AtJoyDirections = 55, AtJoyButtons = 59, AtRam = 63,
};

// The same field's offset in the body of format 2, past the headers of its section and those
// before it: the registers, the debugger's fields, the banks, the joypad, Ram.
size_t FormatTwoOffset(size_t formatOne) {
  // Counts the section starts at or before the offset, each true comparison adding 1. The
  // registers' own header accounts for the + 1 below. With 8-byte headers AtA goes from 0 to 8,
  // AtBreakAddress from 39 to 39 + 2 * 8 = 55, and AtRam from 63 to 63 + 5 * 8 = 103.
  size_t section = 0;
  for (const size_t start : {AtBreakAddress, AtRomBankCount, AtJoyDirections, AtRam}) section += formatOne >= start;
  return formatOne + (section + 1) * SectionHeaderBytes;
}

TEST_F(StateFiles, EachFieldIsCheckedAgainstWhatTheMachineCanHold) {
  const struct {
    size_t Offset;
    int Width;
    // The low Width bytes are stored, so -1 in four bytes is FF FF FF FF. Values such as 256 and
    // 0x10000 have a low byte of 0: a reader that narrowed the field to a byte before checking it
    // would accept them as 0.
    int64_t Value;
    std::string Reason;  // empty: the value is one the machine can hold, and the file loads
  } cases[] = {
      {AtA, 4, 256, "its field A is 256, outside 0 to 255"},
      {AtB, 4, -1, "its field B is -1, outside 0 to 255"},
      {AtC, 4, 0x10000, "its field C is 65536, outside 0 to 255"},
      {AtD, 4, 300, "its field D is 300, outside 0 to 255"},
      {AtE, 4, 256, "its field E is 256, outside 0 to 255"},
      {AtH, 4, 256, "its field H is 256, outside 0 to 255"},
      {AtL, 4, 0x7FFFFFFF, "its field L is 2147483647, outside 0 to 255"},
      {AtL, 4, 255, ""},
      {AtPC, 4, 0x10000, "its field PC is 65536, outside 0 to 65535"},
      {AtPC, 4, 0xFFFF, ""},
      {AtSP, 4, -2, "its field SP is -2, outside 0 to 65535"},
      {AtFlagC, 1, 2, "its field FlagC is 2, neither 0 nor 1"},
      {AtFlagZ, 1, 255, "its field FlagZ is 255, neither 0 nor 1"},
      {AtIME, 1, 7, "its field IME is 7, neither 0 nor 1"},
      {AtBreakAddress, 4, -2, "its field BreakAddress is -2, outside 0 to 65535 and not -1 (none)"},
      {AtBreakAddress, 4, 0x10000, "its field BreakAddress is 65536, outside 0 to 65535 and not -1 (none)"},
      {AtBreakAddress, 4, -1, ""},
      {AtOpcode, 4, 256, "its field Opcode is 256, outside 0 to 255"},
      {AtRomBankCount, 4, 4, "its field RomBankCount is 4, but the cartridge has 3 banks"},
      {AtRomBankCount, 4, 0, "its field RomBankCount is 0, but the cartridge has 3 banks"},
      {AtRomBank, 4, 0, "its field RomBank is 0, outside 1 to 255"},
      {AtRomBank, 4, 256, "its field RomBank is 256, outside 1 to 255"},
      {AtRomBank, 4, 255, ""},  // past the cartridge's banks, as a bank select can leave it
      {AtJoyDirections, 4, 16, "its field JoyDirections is 16, outside 0 to 15"},
      {AtJoyButtons, 4, -1, "its field JoyButtons is -1, outside 0 to 15"},
      {AtRam + RamSize - 1, 1, 0xFF, ""},
  };
  const Result<std::vector<uint8_t>> good = EncodeStateFile(Played(40), cartridge_);
  ASSERT_TRUE(good.Ok()) << good.Failure().Message;
  // Format 1 files are made from the same good file, so both layouts must give the same verdict
  // and the same words for each field.
  for (const int format : {1, 2}) {
    for (const auto& k : cases) {
      std::vector<uint8_t> bytes = format == 1 ? FormatOne(good.Value()) : good.Value();
      PutBodyValue(bytes, format == 1 ? k.Offset : FormatTwoOffset(k.Offset), k.Value, k.Width);
      // Without a new checksum the file would be refused as damaged and the field's own check
      // would not be reached.
      Reseal(bytes);
      const std::string path = Path("field.state");
      Write(path, bytes);
      // Three frames of play make a machine unlike the 40-frame one in the file, so a load that
      // stopped halfway would show in the comparison with before.
      Machine m = Played(3);
      const Machine before = m;
      const Result<void> loaded = LoadStateFile(m, path, cartridge_);
      // These rows sit on the edge of what is allowed, such as PC 0xFFFF or BreakAddress -1, and
      // guard against checks that are too strict. The text after << is built only on failure, so
      // Failure() is not asked of a good result.
      if (k.Reason.empty()) {
        EXPECT_TRUE(loaded.Ok()) << format << " " << k.Offset << ": " << loaded.Failure().Message;
        continue;
      }
      ASSERT_FALSE(loaded.Ok()) << format << " " << k.Offset << " = " << k.Value;
      EXPECT_EQ(loaded.Failure().Message, "Cannot load the state \"" + path + "\": " + k.Reason + ".") << format;
      EXPECT_TRUE(m == before) << k.Reason;
    }
  }
}

TEST_F(StateFiles, RefusesEveryOtherFileNamingWhy) {
  const Result<std::vector<uint8_t>> encoded = EncodeStateFile(Played(40), cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  const std::vector<uint8_t> good = encoded.Value();
  const size_t size = good.size();
  const auto cut = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + length); };
  // The reseal flag decides which check a case can reach. The magic and version cases go without
  // it, which shows that those are judged before the checksum; another cartridge's digest needs
  // it, or the file would count as damaged. The version is two little-endian bytes at 8 and 9, so
  // setting byte 9 to 1 over format 2 gives 2 + 256 = 258.
  const auto changed = [&](size_t at, uint8_t value, bool reseal) {
    std::vector<uint8_t> bytes = good;
    bytes.at(at) = value;
    if (reseal) Reseal(bytes);
    return bytes;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> shortBody = FormatOne(good);
  // The checksum is the last 20 bytes, so end() - 21 is the last byte of the body. The length is
  // corrected before resealing because the checksum covers the header too; what remains wrong is
  // the body, one byte shorter than a machine state.
  shortBody.erase(shortBody.end() - 21);
  FixBodyLength(shortBody);
  Reseal(shortBody);
  // The digest of a blank 32 KiB image, which differs from the fixture's cartridge because that
  // one has code at 0x100.
  const Sha1Digest otherCartridge = Sha1Of(std::vector<uint8_t>(32768, 0));

  const struct {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Reason;
    const Sha1Digest* Cartridge = nullptr;  // the loaded cartridge's when null
  } cases[] = {
      {"empty", cut(0), "the file is empty"},
      {"cut in the magic", cut(5), "it is cut short: 5 bytes, less than its header alone (34)"},
      {"cut in the version", cut(9), "it is cut short: 9 bytes, less than its header alone (34)"},
      {"cut in the cartridge", cut(33), "it is cut short: 33 bytes, less than its header alone (34)"},
      {"header alone", cut(34), "it is cut short: 34 bytes of " + std::to_string(size)},
      {"cut in Ram", cut(1000), "it is cut short: 1000 bytes of " + std::to_string(size)},
      {"cut in the checksum", cut(size - 1), "it is cut short: " + std::to_string(size - 1) + " bytes of " + std::to_string(size)},
      {"a byte too many", longer, "it is " + std::to_string(size + 1) + " bytes long, longer than the " + std::to_string(size) + " its header gives"},
      {"another magic", changed(0, 'X', false), "it is not a Tandra state file"},
      {"another kind of file", changed(7, 'P', false), "it is not a Tandra state file"},
      {"newer version", changed(8, 3, false), "it was made by a newer Tandra (state format 3; this one reads format 2 and older)"},
      {"much newer version", changed(9, 1, false), "it was made by a newer Tandra (state format 258; this one reads format 2 and older)"},
      {"format 1's contents called format 2", [&] { auto b = FormatOne(good); b[8] = 2; Reseal(b); return b; }(), "its section 1 has no tag of four letters, digits or spaces"},
      {"version 0", changed(8, 0, false), "its state format 0 is not one Tandra has written"},
      {"body length", changed(10, good[10] + 1, true), "it is cut short: " + std::to_string(size) + " bytes of " + std::to_string(size + 1)},
      {"a changed cartridge byte", changed(14, good[14] ^ 1, false), "it is damaged: its checksum does not match its contents"},
      {"a changed Ram byte", changed(EnvelopeHeaderBytes + AtRam + 5, good[EnvelopeHeaderBytes + AtRam + 5] ^ 0x80, false), "it is damaged: its checksum does not match its contents"},
      {"a changed checksum", changed(size - 1, good[size - 1] ^ 1, false), "it is damaged: its checksum does not match its contents"},
      {"another cartridge's, resealed", changed(14, good[14] ^ 1, true), "it was made for another cartridge"},
      {"loaded with another cartridge", good, "it was made for another cartridge", &otherCartridge},
      {"format 1 with a body too short", shortBody, "its machine state is " + std::to_string(MachineStateBytes - 1) + " bytes long, not " + std::to_string(MachineStateBytes)},
  };
  for (const auto& k : cases) {
    const std::string path = Path("other.state");
    // The same path serves each case; opening it for writing truncates it, so a short case keeps
    // no tail of a longer one before it.
    Write(path, k.Bytes);
    Machine m = Played(3);
    const Machine before = m;
    const Result<void> loaded = LoadStateFile(m, path, k.Cartridge ? *k.Cartridge : cartridge_);
    ASSERT_FALSE(loaded.Ok()) << k.Name;
    EXPECT_EQ(loaded.Failure().Message, "Cannot load the state \"" + path + "\": " + k.Reason + ".") << k.Name;
    EXPECT_TRUE(m == before) << k.Name;
  }

  Machine m = Played(3);
  const Machine before = m;
  for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
           {Path("missing.state"), "the file does not exist"}, {dir_.string(), "it is a folder, not a state file"}}) {
    EXPECT_EQ(LoadStateFile(m, path, cartridge_).Failure().Message, "Cannot load the state \"" + path + "\": " + reason + ".");
  }
  // One comparison covers both failed loads, since neither may touch the machine.
  EXPECT_TRUE(m == before);
}

TEST_F(StateFiles, SectionsItDoesNotKnowAreSkippedUnlessMarkedAsNeeded) {
  const Machine played = Played(40);
  const Result<std::vector<uint8_t>> encoded = EncodeStateFile(played, cartridge_);
  ASSERT_TRUE(encoded.Ok()) << encoded.Failure().Message;
  const std::vector<uint8_t> good = encoded.Value();
  // The sections lie between these offsets: start is the first section's header, and end is where
  // the checksum begins, so bytes inserted at end become a section after the last one.
  const size_t start = EnvelopeHeaderBytes, end = good.size() - 20;
  // SectionAt gives where the contents start; the header lies in the 8 bytes before. So dbug - 8
  // is the border between REGS and DBUG.
  const size_t regs = SectionAt(good, "REGS"), dbug = SectionAt(good, "DBUG"), ram = SectionAt(good, "RAM ");
  std::vector<uint8_t> renamed = good;
  // Turns the tag REGS into rEGS. A tag that starts with a small letter may be skipped, as note
  // and tIME are below, while XTRA and Y2K with their capitals are refused; so the file is refused
  // for the missing REGS, not for the unknown tag.
  renamed[regs - 8] = 'r';
  Reseal(renamed);
  // The extra byte goes in front of DBUG's header and is then counted into REGS, making 39 + 1 =
  // 40 bytes. Inserted has already sealed the file, but the length changes after that, so it is
  // sealed again.
  std::vector<uint8_t> longRegs = Inserted(good, dbug - 8, {0});
  SetSectionLength(longRegs, regs, dbug - 8 + 1);
  Reseal(longRegs);
  std::vector<uint8_t> pastTheEnd = good;
  // No bytes are added, so the body length stays right and just the section's claim of 32769 bytes
  // goes one past the 32768 there are.
  SetSectionLength(pastTheEnd, ram, end + 1);
  Reseal(pastTheEnd);
  std::vector<uint8_t> manySections = good;
  // Together with the five sections already there this passes the limit of 4096. The sections go
  // in directly and the length and checksum are made once after the loop, as Inserted would copy
  // and hash the whole file on each turn.
  for (size_t i = 0; i < MaxSections; ++i) {
    const std::vector<uint8_t> empty = Section("note", {});
    manySections.insert(manySections.end() - 20, empty.begin(), empty.end());
  }
  FixBodyLength(manySections);
  Reseal(manySections);

  const struct {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Reason;  // empty: the file loads, as the machine it was written from
  } cases[] = {
      {"a section to skip first", Inserted(good, start, Section("note", {1, 2, 3})), ""},
      {"a section to skip between two", Inserted(good, dbug - 8, Section("tIME", {0, 0, 0, 0, 0, 0, 0, 0})), ""},
      {"an empty section to skip last", Inserted(good, end, Section("z9  ", {})), ""},
      {"a section to skip named as a known one but for its case", renamed, "it has no section \"REGS\""},
      {"a needed section it does not know", Inserted(good, end, Section("XTRA", {7})),
       "its section \"XTRA\" is one this Tandra does not know and is marked as needed to read the file (a newer "
       "Tandra may have written it)"},
      {"a needed section it does not know, before a bad field", [&] {
         auto b = Inserted(good, start, Section("Y2K ", {}));
         b[regs + 8] = 0xFF;
         Reseal(b);
         return b;
       }(),
       "its section \"Y2K \" is one this Tandra does not know and is marked as needed to read the file (a newer "
       "Tandra may have written it)"},
      {"a section twice", Inserted(good, end, Section("DBUG", std::vector<uint8_t>(8, 0))), "it has the section \"DBUG\" twice"},
      {"a section longer than its fields", longRegs, "its section \"REGS\" is 40 bytes long, not 39"},
      {"a section past the end", pastTheEnd,
       "its section 5, \"RAM \", is 32769 bytes long, more than the 32768 left after its header"},
      {"a header cut short", Inserted(good, end, {'n', 'o', 't'}), "its section 6 is cut short: 3 bytes, less than its header alone (8)"},
      {"a tag of other characters", Inserted(good, end, Section("no-e", {})), "its section 6 has no tag of four letters, digits or spaces"},
      {"too many sections", manySections, "it has more than 4096 sections"},
  };
  for (const auto& k : cases) {
    const std::string path = Path("sections.state");
    Write(path, k.Bytes);
    Machine m = Played(3);
    const Machine before = m;
    const Result<void> loaded = LoadStateFile(m, path, cartridge_);
    if (k.Reason.empty()) {
      ASSERT_TRUE(loaded.Ok()) << k.Name << ": " << loaded.Failure().Message;
      // Loading is not enough: the machine must equal the one saved, so a skipped section may
      // neither change a field nor shift where the next section is read.
      EXPECT_TRUE(m == played) << k.Name;
      continue;
    }
    ASSERT_FALSE(loaded.Ok()) << k.Name;
    EXPECT_EQ(loaded.Failure().Message, "Cannot load the state \"" + path + "\": " + k.Reason + ".") << k.Name;
    EXPECT_TRUE(m == before) << k.Name;
  }
}

// The state file of format 1 that the headless runner wrote after 200 frames of the demo with
// tests/demo/demo_input.txt, before state files had sections.
TEST(StateFileFixtures, AFileOfFormatOneLoadsAsTheMachineItWasWrittenFrom) {
  Machine m;
  const Result<Sha1Digest> cartridge = LoadCartridgeFileWithSha1(m, testing::FixturePath("demo.gb"));
  ASSERT_TRUE(cartridge.Ok()) << cartridge.Failure().Message;
  const std::string path = testing::FixturePath("demo-200-frames.state");
  // Reads the state without putting it in a machine. The digest and bank count come from the
  // cartridge just loaded, because the file is checked against both.
  const Result<MachineState> state = ReadStateFile(path, cartridge.Value(), m.RomBankCount);
  ASSERT_TRUE(state.Ok()) << state.Failure().Message;
  const MachineFields& f = state->Fields;
  // Fixed numbers are compared here because a round trip alone would miss a mistake that the
  // writer and the reader share.
  EXPECT_EQ(std::vector<int>({f.A, f.B, f.C, f.D, f.E, f.H, f.L}),
            std::vector<int>({0x84, 0x30, 0x6C, 0x84, 0x40, 0xC0, 0x16}));
  EXPECT_EQ(f.PC, 0x437);
  EXPECT_EQ(f.SP, 0xDFFE);
  EXPECT_TRUE(f.IME);
  EXPECT_FALSE(f.FlagZ || f.FlagC);
  EXPECT_EQ(f.Opcode, 0x7A);
  EXPECT_EQ(f.RomBank, 1);
  EXPECT_EQ(f.BreakAddress, 0);
  // Neither field can be negative in a file that was accepted, so a sum of 0 means both are 0.
  EXPECT_EQ(f.JoyDirections + f.JoyButtons, 0);
  EXPECT_EQ(testing::RamHash(state->Ram), "177a58f8ee93974b1e3f2c48fb5906da15880a99");

  // Written again, it is of this program's format, and reads back the same.
  ASSERT_TRUE(LoadStateFile(m, path, cartridge.Value()).Ok());
  const Result<std::vector<uint8_t>> again = EncodeStateFile(m, cartridge.Value());
  ASSERT_TRUE(again.Ok()) << again.Failure().Message;
  // Byte 8 is the low byte of the format number: a state read from format 1 is written as format
  // 2.
  EXPECT_EQ(again->at(8), 2);
  const Result<MachineState> reread = DecodeStateFile(again.Value(), cartridge.Value(), m.RomBankCount);
  ASSERT_TRUE(reread.Ok()) << reread.Failure().Message;
  // The decoded states are compared, not the files, whose bytes differ by the section headers.
  EXPECT_TRUE(reread.Value() == state.Value());
}

}  // namespace
}  // namespace tandra::files
