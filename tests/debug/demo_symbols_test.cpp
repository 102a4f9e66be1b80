// The demo's build writes demo.sym beside demo.gb; its labels are where the code says they are.

#include <gtest/gtest.h>

#include "debug/disassembler.h"
#include "files/cartridge_file.h"

namespace tandra::debug {
namespace {

TEST(DemoSymbols, LieBesideTheCartridgeAndNameWhatTheCodeJumpsTo) {
  const Result<SymbolTable> loaded = LoadSymbols(SymbolPathFor(TANDRA_DEMO_CARTRIDGE));
  ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Message;
  const SymbolTable& symbols = loaded.Value();
  Machine m;
  ASSERT_TRUE(files::LoadCartridgeFile(m, TANDRA_DEMO_CARTRIDGE).Ok());
  // The V-blank vector and the entry point jump by label in the sources.
  EXPECT_EQ(Disassemble(m, 0x0040, symbols).Text, "JP VBlankHandler");
  EXPECT_EQ(Disassemble(m, 0x0101, symbols).Text, "JP Start");
  for (const char* name : {"ReadJoypad", "ShowFrame", "CopyDmaRoutine", "SineTable"}) {
    const std::optional<Symbol> symbol = FindSymbol(symbols, name);
    ASSERT_TRUE(symbol) << name;
    EXPECT_EQ(symbol->Bank, 0);
    EXPECT_GE(symbol->Address, 0x0150) << name;
    EXPECT_LT(symbol->Address, 0x4000) << name;
  }
  // Constants and the linker's area starts and lengths are no places.
  for (const char* name : {"BrickTilesSize", "s__CODE", "l__CODE", ".__.ABS."}) {
    EXPECT_FALSE(FindSymbol(symbols, name)) << name;
  }
}

}  // namespace
}  // namespace tandra::debug
