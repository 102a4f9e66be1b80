/*
 * Checks what the disassembler reports for an instruction against two 256-row tables, and its
 * lengths against the CPU itself. The tests build machines holding a few code bytes, disassemble
 * at a known address and compare the fields of the result. The first table is indexed by opcode
 * and the second by the byte after CB; the CPU test uses the first again to tell which opcodes
 * jump. The tables follow this machine, not the processor in general: DAA and STOP, for instance,
 * read as NOP with a remark naming them. Later tests cover the end of memory, labels, the sprite
 * DMA call and finished listing lines.
 */
#include "debug/disassembler.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::Poke;

// One row of an opcode table. The strings are held as plain pointers to literals, which lets the
// tables be constexpr, but a test that compares Text with == has to make a std::string of it
// first.
struct Expected {
  // Repeats the row's own index. The table tests assert this before they use a row, so a missing
  // or misplaced row is reported as such and not as a run of wrong texts. A table that is one row
  // short would still compile, with zeros and null pointers at the end, and the assertion stops
  // before those are read.
  int32_t Code;
  // Bytes the whole instruction takes, counting the opcode and, in the second table, the CB
  // prefix: 3 for LD BC,$1234 and 2 for RL B.
  int32_t Length;
  // Compared whole, so spacing, case and the $ before a number all count. A 16-bit operand is
  // stored low byte first, which is why 34 12 has to show as $1234.
  const char* Text;
  // Searched for inside the remark, so the rest of the wording can change while this word stays.
  // An empty word is the stricter case, as the remark then has to be empty too. It must not be
  // null, because its first character is read.
  const char* RemarkWord;
};

// Opcode, length, text and a word the remark must hold ("" for none), with 34 12 after the opcode.
constexpr Expected Opcodes[256] = {
    {0x00, 1, "NOP", ""},
    {0x01, 3, "LD BC,$1234", ""},
    {0x02, 1, "LD (BC),A", ""},
    {0x03, 1, "INC BC", ""},
    {0x04, 1, "INC B", ""},
    {0x05, 1, "DEC B", ""},
    {0x06, 2, "LD B,$34", ""},
    {0x07, 1, "RLCA", ""},
    {0x08, 3, "LD ($1234),SP", ""},
    {0x09, 1, "ADD HL,BC", ""},
    {0x0A, 1, "LD A,(BC)", ""},
    {0x0B, 1, "DEC BC", ""},
    {0x0C, 1, "INC C", ""},
    {0x0D, 1, "DEC C", ""},
    {0x0E, 2, "LD C,$34", ""},
    {0x0F, 1, "RRCA", ""},
    {0x10, 1, "NOP", "STOP"},
    {0x11, 3, "LD DE,$1234", ""},
    {0x12, 1, "LD (DE),A", ""},
    {0x13, 1, "INC DE", ""},
    {0x14, 1, "INC D", ""},
    {0x15, 1, "DEC D", ""},
    {0x16, 2, "LD D,$34", ""},
    {0x17, 1, "RLA", ""},
    {0x18, 2, "JR $0236", ""},
    {0x19, 1, "ADD HL,DE", ""},
    {0x1A, 1, "LD A,(DE)", ""},
    {0x1B, 1, "DEC DE", ""},
    {0x1C, 1, "INC E", ""},
    {0x1D, 1, "DEC E", ""},
    {0x1E, 2, "LD E,$34", ""},
    {0x1F, 1, "RRA", ""},
    {0x20, 2, "JR NZ,$0236", ""},
    {0x21, 3, "LD HL,$1234", ""},
    {0x22, 1, "LD (HL+),A", ""},
    {0x23, 1, "INC HL", ""},
    {0x24, 1, "INC H", ""},
    {0x25, 1, "DEC H", ""},
    {0x26, 2, "LD H,$34", ""},
    {0x27, 1, "NOP", "DAA"},
    {0x28, 2, "JR Z,$0236", ""},
    {0x29, 1, "ADD HL,HL", "Z"},
    {0x2A, 1, "LD A,(HL+)", ""},
    {0x2B, 1, "DEC HL", ""},
    {0x2C, 1, "INC L", ""},
    {0x2D, 1, "DEC L", ""},
    {0x2E, 2, "LD L,$34", ""},
    {0x2F, 1, "CPL", ""},
    {0x30, 2, "JR NC,$0236", ""},
    {0x31, 3, "LD SP,$1234", ""},
    {0x32, 1, "LD (HL-),A", ""},
    {0x33, 1, "INC SP", ""},
    {0x34, 1, "INC (HL)", ""},
    {0x35, 1, "DEC (HL)", ""},
    {0x36, 2, "LD (HL),$34", ""},
    {0x37, 1, "SCF", ""},
    {0x38, 2, "JR C,$0236", ""},
    {0x39, 1, "ADD HL,SP", "Z"},
    {0x3A, 1, "LD A,(HL-)", ""},
    {0x3B, 1, "DEC SP", ""},
    {0x3C, 1, "INC A", ""},
    {0x3D, 1, "DEC A", ""},
    {0x3E, 2, "LD A,$34", ""},
    {0x3F, 1, "CCF", "carry"},
    {0x40, 1, "LD B,B", ""},
    {0x41, 1, "LD B,C", ""},
    {0x42, 1, "LD B,D", ""},
    {0x43, 1, "LD B,E", ""},
    {0x44, 1, "LD B,H", ""},
    {0x45, 1, "LD B,L", ""},
    {0x46, 1, "LD B,(HL)", ""},
    {0x47, 1, "LD B,A", ""},
    {0x48, 1, "LD C,B", ""},
    {0x49, 1, "LD C,C", ""},
    {0x4A, 1, "LD C,D", ""},
    {0x4B, 1, "LD C,E", ""},
    {0x4C, 1, "LD C,H", ""},
    {0x4D, 1, "LD C,L", ""},
    {0x4E, 1, "LD C,(HL)", ""},
    {0x4F, 1, "LD C,A", ""},
    {0x50, 1, "LD D,B", ""},
    {0x51, 1, "LD D,C", ""},
    {0x52, 1, "LD D,D", ""},
    {0x53, 1, "LD D,E", ""},
    {0x54, 1, "LD D,H", ""},
    {0x55, 1, "LD D,L", ""},
    {0x56, 1, "LD D,(HL)", ""},
    {0x57, 1, "LD D,A", ""},
    {0x58, 1, "LD E,B", ""},
    {0x59, 1, "LD E,C", ""},
    {0x5A, 1, "LD E,D", ""},
    {0x5B, 1, "LD E,E", ""},
    {0x5C, 1, "LD E,H", ""},
    {0x5D, 1, "LD E,L", ""},
    {0x5E, 1, "LD E,(HL)", ""},
    {0x5F, 1, "LD E,A", ""},
    {0x60, 1, "LD H,B", ""},
    {0x61, 1, "LD H,C", ""},
    {0x62, 1, "LD H,D", ""},
    {0x63, 1, "LD H,E", ""},
    {0x64, 1, "LD H,H", ""},
    {0x65, 1, "LD H,L", ""},
    {0x66, 1, "LD H,(HL)", ""},
    {0x67, 1, "LD H,A", ""},
    {0x68, 1, "LD L,B", ""},
    {0x69, 1, "LD L,C", ""},
    {0x6A, 1, "LD L,D", ""},
    {0x6B, 1, "LD L,E", ""},
    {0x6C, 1, "LD L,H", ""},
    {0x6D, 1, "LD L,L", ""},
    {0x6E, 1, "LD L,(HL)", ""},
    {0x6F, 1, "LD L,A", ""},
    {0x70, 1, "LD (HL),B", ""},
    {0x71, 1, "LD (HL),C", ""},
    {0x72, 1, "LD (HL),D", ""},
    {0x73, 1, "LD (HL),E", ""},
    {0x74, 1, "LD (HL),H", ""},
    {0x75, 1, "LD (HL),L", ""},
    {0x76, 1, "HALT", "IME"},
    {0x77, 1, "LD (HL),A", ""},
    {0x78, 1, "LD A,B", ""},
    {0x79, 1, "LD A,C", ""},
    {0x7A, 1, "LD A,D", ""},
    {0x7B, 1, "LD A,E", ""},
    {0x7C, 1, "LD A,H", ""},
    {0x7D, 1, "LD A,L", ""},
    {0x7E, 1, "LD A,(HL)", ""},
    {0x7F, 1, "LD A,A", ""},
    {0x80, 1, "ADD A,B", ""},
    {0x81, 1, "ADD A,C", ""},
    {0x82, 1, "ADD A,D", ""},
    {0x83, 1, "ADD A,E", ""},
    {0x84, 1, "ADD A,H", ""},
    {0x85, 1, "ADD A,L", ""},
    {0x86, 1, "ADD A,(HL)", ""},
    {0x87, 1, "ADD A,A", ""},
    {0x88, 1, "ADC A,B", ""},
    {0x89, 1, "ADC A,C", ""},
    {0x8A, 1, "ADC A,D", ""},
    {0x8B, 1, "ADC A,E", ""},
    {0x8C, 1, "ADC A,H", ""},
    {0x8D, 1, "ADC A,L", ""},
    {0x8E, 1, "ADC A,(HL)", ""},
    {0x8F, 1, "ADC A,A", ""},
    {0x90, 1, "SUB B", ""},
    {0x91, 1, "SUB C", ""},
    {0x92, 1, "SUB D", ""},
    {0x93, 1, "SUB E", ""},
    {0x94, 1, "SUB H", ""},
    {0x95, 1, "SUB L", ""},
    {0x96, 1, "SUB (HL)", ""},
    {0x97, 1, "SUB A", ""},
    {0x98, 1, "SBC A,B", ""},
    {0x99, 1, "SBC A,C", ""},
    {0x9A, 1, "SBC A,D", ""},
    {0x9B, 1, "SBC A,E", ""},
    {0x9C, 1, "SBC A,H", ""},
    {0x9D, 1, "SBC A,L", ""},
    {0x9E, 1, "SBC A,(HL)", ""},
    {0x9F, 1, "SBC A,A", ""},
    {0xA0, 1, "AND B", ""},
    {0xA1, 1, "AND C", ""},
    {0xA2, 1, "AND D", ""},
    {0xA3, 1, "AND E", ""},
    {0xA4, 1, "AND H", ""},
    {0xA5, 1, "AND L", ""},
    {0xA6, 1, "AND (HL)", ""},
    {0xA7, 1, "AND A", ""},
    {0xA8, 1, "XOR B", ""},
    {0xA9, 1, "XOR C", ""},
    {0xAA, 1, "XOR D", ""},
    {0xAB, 1, "XOR E", ""},
    {0xAC, 1, "XOR H", ""},
    {0xAD, 1, "XOR L", ""},
    {0xAE, 1, "XOR (HL)", ""},
    {0xAF, 1, "XOR A", ""},
    {0xB0, 1, "OR B", ""},
    {0xB1, 1, "OR C", ""},
    {0xB2, 1, "OR D", ""},
    {0xB3, 1, "OR E", ""},
    {0xB4, 1, "OR H", ""},
    {0xB5, 1, "OR L", ""},
    {0xB6, 1, "OR (HL)", ""},
    {0xB7, 1, "OR A", ""},
    {0xB8, 1, "CP B", ""},
    {0xB9, 1, "CP C", ""},
    {0xBA, 1, "CP D", ""},
    {0xBB, 1, "CP E", ""},
    {0xBC, 1, "CP H", ""},
    {0xBD, 1, "CP L", ""},
    {0xBE, 1, "CP (HL)", ""},
    {0xBF, 1, "CP A", ""},
    {0xC0, 1, "RET NZ", ""},
    {0xC1, 1, "POP BC", ""},
    {0xC2, 3, "JP NZ,$1234", ""},
    {0xC3, 3, "JP $1234", ""},
    {0xC4, 3, "CALL NZ,$1234", ""},
    {0xC5, 1, "PUSH BC", ""},
    {0xC6, 2, "ADD A,$34", ""},
    {0xC7, 1, "RST $00", ""},
    {0xC8, 1, "RET Z", ""},
    {0xC9, 1, "RET", ""},
    {0xCA, 3, "JP Z,$1234", ""},
    {0xCB, 2, "SWAP H", "flags"},
    {0xCC, 3, "CALL Z,$1234", ""},
    {0xCD, 3, "CALL $1234", ""},
    {0xCE, 2, "ADC A,$34", ""},
    {0xCF, 1, "RST $08", ""},
    {0xD0, 1, "RET NC", ""},
    {0xD1, 1, "POP DE", ""},
    {0xD2, 3, "JP NC,$1234", ""},
    {0xD3, 1, "NOP", "undefined"},
    {0xD4, 3, "CALL NC,$1234", ""},
    {0xD5, 1, "PUSH DE", ""},
    {0xD6, 2, "SUB $34", ""},
    {0xD7, 1, "RST $10", ""},
    {0xD8, 1, "RET C", ""},
    {0xD9, 1, "RETI", ""},
    {0xDA, 3, "JP C,$1234", ""},
    {0xDB, 1, "NOP", "undefined"},
    {0xDC, 3, "CALL C,$1234", ""},
    {0xDD, 1, "NOP", "undefined"},
    {0xDE, 2, "SBC A,$34", ""},
    {0xDF, 1, "RST $18", ""},
    {0xE0, 2, "LDH ($34),A", ""},
    {0xE1, 1, "POP HL", ""},
    {0xE2, 1, "LDH (C),A", ""},
    {0xE3, 1, "NOP", "undefined"},
    {0xE4, 1, "NOP", "undefined"},
    {0xE5, 1, "PUSH HL", ""},
    {0xE6, 2, "AND $34", ""},
    {0xE7, 1, "RST $20", ""},
    {0xE8, 1, "NOP", "ADD SP,e"},
    {0xE9, 1, "JP HL", ""},
    {0xEA, 3, "LD ($1234),A", ""},
    {0xEB, 1, "NOP", "undefined"},
    {0xEC, 1, "NOP", "undefined"},
    {0xED, 1, "NOP", "undefined"},
    {0xEE, 2, "XOR $34", ""},
    {0xEF, 1, "RST $28", ""},
    {0xF0, 2, "LDH A,($34)", ""},
    {0xF1, 1, "POP AF", ""},
    {0xF2, 1, "LDH A,(C)", ""},
    {0xF3, 1, "DI", ""},
    {0xF4, 1, "NOP", "undefined"},
    {0xF5, 1, "PUSH AF", ""},
    {0xF6, 2, "OR $34", ""},
    {0xF7, 1, "RST $30", ""},
    {0xF8, 1, "NOP", "LD HL,SP+e"},
    {0xF9, 1, "LD SP,HL", ""},
    {0xFA, 3, "LD A,($1234)", ""},
    {0xFB, 1, "EI", ""},
    {0xFC, 1, "NOP", "undefined"},
    {0xFD, 1, "NOP", "undefined"},
    {0xFE, 2, "CP $34", ""},
    {0xFF, 1, "RST $38", ""},
};

// CB and the second byte: always two bytes long.
constexpr Expected CbOpcodes[256] = {
    {0x00, 2, "RL B", ""},
    {0x01, 2, "RL C", ""},
    {0x02, 2, "RL D", ""},
    {0x03, 2, "RL E", ""},
    {0x04, 2, "RL H", ""},
    {0x05, 2, "RL L", ""},
    {0x06, 2, "RL (HL)", ""},
    {0x07, 2, "RL A", ""},
    {0x08, 2, "RR B", ""},
    {0x09, 2, "RR C", ""},
    {0x0A, 2, "RR D", ""},
    {0x0B, 2, "RR E", ""},
    {0x0C, 2, "RR H", ""},
    {0x0D, 2, "RR L", ""},
    {0x0E, 2, "RR (HL)", ""},
    {0x0F, 2, "RR A", ""},
    {0x10, 2, "RLC B", ""},
    {0x11, 2, "RLC C", ""},
    {0x12, 2, "RLC D", ""},
    {0x13, 2, "RLC E", ""},
    {0x14, 2, "RLC H", ""},
    {0x15, 2, "RLC L", ""},
    {0x16, 2, "RLC (HL)", ""},
    {0x17, 2, "RLC A", ""},
    {0x18, 2, "RRC B", ""},
    {0x19, 2, "RRC C", ""},
    {0x1A, 2, "RRC D", ""},
    {0x1B, 2, "RRC E", ""},
    {0x1C, 2, "RRC H", ""},
    {0x1D, 2, "RRC L", ""},
    {0x1E, 2, "RRC (HL)", ""},
    {0x1F, 2, "RRC A", ""},
    {0x20, 2, "SLA B", ""},
    {0x21, 2, "SLA C", ""},
    {0x22, 2, "SLA D", ""},
    {0x23, 2, "SLA E", ""},
    {0x24, 2, "SLA H", ""},
    {0x25, 2, "SLA L", ""},
    {0x26, 2, "SLA (HL)", ""},
    {0x27, 2, "SLA A", ""},
    {0x28, 2, "SRA B", ""},
    {0x29, 2, "SRA C", ""},
    {0x2A, 2, "SRA D", ""},
    {0x2B, 2, "SRA E", ""},
    {0x2C, 2, "SRA H", ""},
    {0x2D, 2, "SRA L", ""},
    {0x2E, 2, "SRA (HL)", ""},
    {0x2F, 2, "SRA A", ""},
    {0x30, 2, "SWAP B", "flags"},
    {0x31, 2, "SWAP C", "flags"},
    {0x32, 2, "SWAP D", "flags"},
    {0x33, 2, "SWAP E", "flags"},
    {0x34, 2, "SWAP H", "flags"},
    {0x35, 2, "SWAP L", "flags"},
    {0x36, 2, "SWAP (HL)", "flags"},
    {0x37, 2, "SWAP A", "flags"},
    {0x38, 2, "SRL B", ""},
    {0x39, 2, "SRL C", ""},
    {0x3A, 2, "SRL D", ""},
    {0x3B, 2, "SRL E", ""},
    {0x3C, 2, "SRL H", ""},
    {0x3D, 2, "SRL L", ""},
    {0x3E, 2, "SRL (HL)", ""},
    {0x3F, 2, "SRL A", ""},
    {0x40, 2, "BIT 0,B", ""},
    {0x41, 2, "BIT 0,C", ""},
    {0x42, 2, "BIT 0,D", ""},
    {0x43, 2, "BIT 0,E", ""},
    {0x44, 2, "BIT 0,H", ""},
    {0x45, 2, "BIT 0,L", ""},
    {0x46, 2, "BIT 0,(HL)", ""},
    {0x47, 2, "BIT 0,A", ""},
    {0x48, 2, "BIT 1,B", ""},
    {0x49, 2, "BIT 1,C", ""},
    {0x4A, 2, "BIT 1,D", ""},
    {0x4B, 2, "BIT 1,E", ""},
    {0x4C, 2, "BIT 1,H", ""},
    {0x4D, 2, "BIT 1,L", ""},
    {0x4E, 2, "BIT 1,(HL)", ""},
    {0x4F, 2, "BIT 1,A", ""},
    {0x50, 2, "BIT 2,B", ""},
    {0x51, 2, "BIT 2,C", ""},
    {0x52, 2, "BIT 2,D", ""},
    {0x53, 2, "BIT 2,E", ""},
    {0x54, 2, "BIT 2,H", ""},
    {0x55, 2, "BIT 2,L", ""},
    {0x56, 2, "BIT 2,(HL)", ""},
    {0x57, 2, "BIT 2,A", ""},
    {0x58, 2, "BIT 3,B", ""},
    {0x59, 2, "BIT 3,C", ""},
    {0x5A, 2, "BIT 3,D", ""},
    {0x5B, 2, "BIT 3,E", ""},
    {0x5C, 2, "BIT 3,H", ""},
    {0x5D, 2, "BIT 3,L", ""},
    {0x5E, 2, "BIT 3,(HL)", ""},
    {0x5F, 2, "BIT 3,A", ""},
    {0x60, 2, "BIT 4,B", ""},
    {0x61, 2, "BIT 4,C", ""},
    {0x62, 2, "BIT 4,D", ""},
    {0x63, 2, "BIT 4,E", ""},
    {0x64, 2, "BIT 4,H", ""},
    {0x65, 2, "BIT 4,L", ""},
    {0x66, 2, "BIT 4,(HL)", ""},
    {0x67, 2, "BIT 4,A", ""},
    {0x68, 2, "BIT 5,B", ""},
    {0x69, 2, "BIT 5,C", ""},
    {0x6A, 2, "BIT 5,D", ""},
    {0x6B, 2, "BIT 5,E", ""},
    {0x6C, 2, "BIT 5,H", ""},
    {0x6D, 2, "BIT 5,L", ""},
    {0x6E, 2, "BIT 5,(HL)", ""},
    {0x6F, 2, "BIT 5,A", ""},
    {0x70, 2, "BIT 6,B", ""},
    {0x71, 2, "BIT 6,C", ""},
    {0x72, 2, "BIT 6,D", ""},
    {0x73, 2, "BIT 6,E", ""},
    {0x74, 2, "BIT 6,H", ""},
    {0x75, 2, "BIT 6,L", ""},
    {0x76, 2, "BIT 6,(HL)", ""},
    {0x77, 2, "BIT 6,A", ""},
    {0x78, 2, "BIT 7,B", ""},
    {0x79, 2, "BIT 7,C", ""},
    {0x7A, 2, "BIT 7,D", ""},
    {0x7B, 2, "BIT 7,E", ""},
    {0x7C, 2, "BIT 7,H", ""},
    {0x7D, 2, "BIT 7,L", ""},
    {0x7E, 2, "BIT 7,(HL)", ""},
    {0x7F, 2, "BIT 7,A", ""},
    {0x80, 2, "RES 0,B", ""},
    {0x81, 2, "RES 0,C", ""},
    {0x82, 2, "RES 0,D", ""},
    {0x83, 2, "RES 0,E", ""},
    {0x84, 2, "RES 0,H", ""},
    {0x85, 2, "RES 0,L", ""},
    {0x86, 2, "RES 0,(HL)", ""},
    {0x87, 2, "RES 0,A", ""},
    {0x88, 2, "RES 1,B", ""},
    {0x89, 2, "RES 1,C", ""},
    {0x8A, 2, "RES 1,D", ""},
    {0x8B, 2, "RES 1,E", ""},
    {0x8C, 2, "RES 1,H", ""},
    {0x8D, 2, "RES 1,L", ""},
    {0x8E, 2, "RES 1,(HL)", ""},
    {0x8F, 2, "RES 1,A", ""},
    {0x90, 2, "RES 2,B", ""},
    {0x91, 2, "RES 2,C", ""},
    {0x92, 2, "RES 2,D", ""},
    {0x93, 2, "RES 2,E", ""},
    {0x94, 2, "RES 2,H", ""},
    {0x95, 2, "RES 2,L", ""},
    {0x96, 2, "RES 2,(HL)", ""},
    {0x97, 2, "RES 2,A", ""},
    {0x98, 2, "RES 3,B", ""},
    {0x99, 2, "RES 3,C", ""},
    {0x9A, 2, "RES 3,D", ""},
    {0x9B, 2, "RES 3,E", ""},
    {0x9C, 2, "RES 3,H", ""},
    {0x9D, 2, "RES 3,L", ""},
    {0x9E, 2, "RES 3,(HL)", ""},
    {0x9F, 2, "RES 3,A", ""},
    {0xA0, 2, "RES 4,B", ""},
    {0xA1, 2, "RES 4,C", ""},
    {0xA2, 2, "RES 4,D", ""},
    {0xA3, 2, "RES 4,E", ""},
    {0xA4, 2, "RES 4,H", ""},
    {0xA5, 2, "RES 4,L", ""},
    {0xA6, 2, "RES 4,(HL)", ""},
    {0xA7, 2, "RES 4,A", ""},
    {0xA8, 2, "RES 5,B", ""},
    {0xA9, 2, "RES 5,C", ""},
    {0xAA, 2, "RES 5,D", ""},
    {0xAB, 2, "RES 5,E", ""},
    {0xAC, 2, "RES 5,H", ""},
    {0xAD, 2, "RES 5,L", ""},
    {0xAE, 2, "RES 5,(HL)", ""},
    {0xAF, 2, "RES 5,A", ""},
    {0xB0, 2, "RES 6,B", ""},
    {0xB1, 2, "RES 6,C", ""},
    {0xB2, 2, "RES 6,D", ""},
    {0xB3, 2, "RES 6,E", ""},
    {0xB4, 2, "RES 6,H", ""},
    {0xB5, 2, "RES 6,L", ""},
    {0xB6, 2, "RES 6,(HL)", ""},
    {0xB7, 2, "RES 6,A", ""},
    {0xB8, 2, "RES 7,B", ""},
    {0xB9, 2, "RES 7,C", ""},
    {0xBA, 2, "RES 7,D", ""},
    {0xBB, 2, "RES 7,E", ""},
    {0xBC, 2, "RES 7,H", ""},
    {0xBD, 2, "RES 7,L", ""},
    {0xBE, 2, "RES 7,(HL)", ""},
    {0xBF, 2, "RES 7,A", ""},
    {0xC0, 2, "SET 0,B", ""},
    {0xC1, 2, "SET 0,C", ""},
    {0xC2, 2, "SET 0,D", ""},
    {0xC3, 2, "SET 0,E", ""},
    {0xC4, 2, "SET 0,H", ""},
    {0xC5, 2, "SET 0,L", ""},
    {0xC6, 2, "SET 0,(HL)", ""},
    {0xC7, 2, "SET 0,A", ""},
    {0xC8, 2, "SET 1,B", ""},
    {0xC9, 2, "SET 1,C", ""},
    {0xCA, 2, "SET 1,D", ""},
    {0xCB, 2, "SET 1,E", ""},
    {0xCC, 2, "SET 1,H", ""},
    {0xCD, 2, "SET 1,L", ""},
    {0xCE, 2, "SET 1,(HL)", ""},
    {0xCF, 2, "SET 1,A", ""},
    {0xD0, 2, "SET 2,B", ""},
    {0xD1, 2, "SET 2,C", ""},
    {0xD2, 2, "SET 2,D", ""},
    {0xD3, 2, "SET 2,E", ""},
    {0xD4, 2, "SET 2,H", ""},
    {0xD5, 2, "SET 2,L", ""},
    {0xD6, 2, "SET 2,(HL)", ""},
    {0xD7, 2, "SET 2,A", ""},
    {0xD8, 2, "SET 3,B", ""},
    {0xD9, 2, "SET 3,C", ""},
    {0xDA, 2, "SET 3,D", ""},
    {0xDB, 2, "SET 3,E", ""},
    {0xDC, 2, "SET 3,H", ""},
    {0xDD, 2, "SET 3,L", ""},
    {0xDE, 2, "SET 3,(HL)", ""},
    {0xDF, 2, "SET 3,A", ""},
    {0xE0, 2, "SET 4,B", ""},
    {0xE1, 2, "SET 4,C", ""},
    {0xE2, 2, "SET 4,D", ""},
    {0xE3, 2, "SET 4,E", ""},
    {0xE4, 2, "SET 4,H", ""},
    {0xE5, 2, "SET 4,L", ""},
    {0xE6, 2, "SET 4,(HL)", ""},
    {0xE7, 2, "SET 4,A", ""},
    {0xE8, 2, "SET 5,B", ""},
    {0xE9, 2, "SET 5,C", ""},
    {0xEA, 2, "SET 5,D", ""},
    {0xEB, 2, "SET 5,E", ""},
    {0xEC, 2, "SET 5,H", ""},
    {0xED, 2, "SET 5,L", ""},
    {0xEE, 2, "SET 5,(HL)", ""},
    {0xEF, 2, "SET 5,A", ""},
    {0xF0, 2, "SET 6,B", ""},
    {0xF1, 2, "SET 6,C", ""},
    {0xF2, 2, "SET 6,D", ""},
    {0xF3, 2, "SET 6,E", ""},
    {0xF4, 2, "SET 6,H", ""},
    {0xF5, 2, "SET 6,L", ""},
    {0xF6, 2, "SET 6,(HL)", ""},
    {0xF7, 2, "SET 6,A", ""},
    {0xF8, 2, "SET 7,B", ""},
    {0xF9, 2, "SET 7,C", ""},
    {0xFA, 2, "SET 7,D", ""},
    {0xFB, 2, "SET 7,E", ""},
    {0xFC, 2, "SET 7,H", ""},
    {0xFD, 2, "SET 7,L", ""},
    {0xFE, 2, "SET 7,(HL)", ""},
    {0xFF, 2, "SET 7,A", ""},
};

// Shared by both table tests. It uses EXPECT and not ASSERT, so a wrong length does not hide a
// wrong text and the caller's loop goes on to the next opcode. Address, Bytes and Target are not
// looked at here; a caller that cares about them has to check them itself.
void ExpectDisassembly(const Disassembly& d, const Expected& k, const std::string& what) {
  EXPECT_EQ(d.Length, k.Length) << what;
  EXPECT_EQ(d.Text, k.Text) << what;
  // An empty word needs its own branch: find reports an empty string as found in any remark, so an
  // unexpected remark would pass.
  if (*k.RemarkWord) {
    EXPECT_NE(d.Remark.find(k.RemarkWord), std::string::npos) << what << ": '" << d.Remark << "'";
  } else {
    EXPECT_EQ(d.Remark, "") << what;
  }
}

// Runs through all first bytes with the same two bytes behind them. One-byte instructions have to
// ignore those, two-byte ones use 34 and three-byte ones use both. For CB the second byte is then
// 34, so its row expects SWAP H, the same as row 0x34 of the CB table.
TEST(Disassembler, EveryOpcodeReadsAsThisMachineRunsIt) {
  // With no symbols loaded, operands stay numbers, which is what the tables hold.
  const SymbolTable none;
  for (int32_t op = 0; op < 256; ++op) {
    const Expected& k = Opcodes[op];
    ASSERT_EQ(k.Code, op);
    // The relative jumps in the table depend on the code being at 0x0200: JR ends at 0x0202, and
    // 0x0202 + 0x34 is the $0236 of its row. Moving the code means changing the five JR rows.
    Machine m = MachineWithCode({op, 0x34, 0x12}, 0x0200);
    const Disassembly d = Disassemble(m, 0x0200, none);
    ExpectDisassembly(d, k, "opcode " + std::to_string(op));
    EXPECT_EQ(d.Address, 0x0200);
    const int32_t bytes[3] = {op, 0x34, 0x12};
    // Places in Bytes past the length have to be 0, not operand bytes that belong to something
    // else. LD B,$34 has length 2, so 06 34 00 is expected although 12 follows in memory.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.Bytes[i], i < d.Length ? bytes[i] : 0) << "opcode " << op;
  }
}

// Covers the byte after CB. Rows 00 to 0F read RL and RR, and rows 10 to 1F read RLC and RRC. The
// end-of-memory test expects the same naming for CB 11, so the two have to change together.
TEST(Disassembler, EveryCbOpcodeReadsAsThisMachineRunsIt) {
  const SymbolTable none;
  for (int32_t code = 0; code < 256; ++code) {
    const Expected& k = CbOpcodes[code];
    ASSERT_EQ(k.Code, code);
    Machine m = MachineWithCode({0xCB, code}, 0x0200);
    // The number in the failure label is decimal: "CB 48" is row 0x30, SWAP B.
    ExpectDisassembly(Disassemble(m, 0x0200, none), k, "CB " + std::to_string(code));
  }
}

// The length is how far the CPU itself moves PC past an instruction that does not jump: with
// the flags set both ways, every conditional one falls through in one of the two runs.
TEST(Disassembler, LengthsAreHowFarTheCpuMovesPC) {
  const SymbolTable none;
  for (int32_t op = 0; op < 256; ++op) {
    // Gathers the result of both runs, since landing on the next instruction once is enough. A
    // conditional jump is taken in one of them, so asking for it in both would fail JR NZ, RET C
    // and their like.
    bool fellThrough = false;
    // JR NZ falls through with the flags set and JR Z with them clear; NC and C split the same
    // way. Z and C can be switched together because no condition tests both.
    for (bool flags : {false, true}) {
      // Built anew for each run, because a step moves PC and may change registers, flags and
      // memory.
      Machine m = MachineWithCode({op, 0x34, 0x12}, 0x0200);
      m.FlagZ = m.FlagC = flags;
      // With IME off no interrupt gets to move PC, so what is measured is the instruction itself.
      m.IME = false;
      m.H = 0xC0;  // (HL) and JP HL point into work RAM, away from the code
      RunCpu(m, true);
      // PC after one instruction is compared with the start plus the length: for LD BC,$1234 that
      // is 0x0200 + 3 = 0x0203. This relies on MachineWithCode having put PC at 0x0200, and on the
      // code bytes still being in place, as the length is read after the step.
      if (m.PC == 0x0200 + Disassemble(m, 0x0200, none).Length) fellThrough = true;
    }
    // The jumps that are taken whatever the flags say. Text is a char pointer, so std::string is
    // needed to compare characters and not addresses. rfind with position 0 can match only at the
    // start, which makes it a prefix test for the eight RST rows. JR, JP and CALL without a
    // condition are picked by opcode, since their texts begin like the conditional ones.
    const bool jumps = Opcodes[op].Text == std::string("RET") || Opcodes[op].Text == std::string("RETI") ||
                       Opcodes[op].Text == std::string("JP HL") || std::string(Opcodes[op].Text).rfind("RST", 0) == 0 ||
                       op == 0x18 || op == 0xC3 || op == 0xCD;
    // Checks both directions: an instruction that does not jump has to reach the next address in
    // at least one run, and an unconditional jump must not reach it in either.
    EXPECT_EQ(fellThrough, !jumps) << "opcode " << op;
  }
}

// Fetches wrap from 0xFFFF to 0x0000, and so do the listing and relative targets.
TEST(Disassembler, InstructionsRunOverTheEndOfMemory) {
  const SymbolTable none;
  // The first byte goes to at, and the following instruction starts at next. A relative jump
  // counts from next with its byte taken as signed. 18 05 at 0xFFFF has next 0x0001 and goes to
  // 0x0006; 18 80 at 0x0010 goes to 0x0012 - 128, which wraps to 0xFF92; 18 FE comes back to its
  // own start.
  struct Case { std::vector<int32_t> code; int32_t at; int32_t length; const char* text; int32_t next; } cases[] = {
      {{0x01, 0xCD, 0xAB}, 0xFFFF, 3, "LD BC,$ABCD", 0x0002},
      {{0xC3, 0x50, 0x01}, 0xFFFE, 3, "JP $0150", 0x0001},
      {{0xCB, 0x11}, 0xFFFF, 2, "RLC C", 0x0001},
      {{0x18, 0x05}, 0xFFFF, 2, "JR $0006", 0x0001},
      {{0x18, 0x80}, 0x0010, 2, "JR $FF92", 0x0012},
      {{0x18, 0xFE}, 0x0100, 2, "JR $0100", 0x0102},
      {{0xE0, 0x44}, 0xFFFF, 2, "LDH ($44),A", 0x0001},
  };
  for (const auto& k : cases) {
    Machine m = MachineWithCode({}, 0x0100);
    // The cases rely on Poke going on from 0xFFFF to 0x0000. In the first one 01 lands on 0xFFFF,
    // CD on 0x0000 and AB on 0x0001, which gives the operand $ABCD.
    Poke(m, k.at, k.code);
    // Two entries are asked for although the case describes one: the address of the second shows
    // where the listing goes on. After LD BC at 0xFFFF that has to be 0x0002, not 0x10002.
    const std::vector<Disassembly> listing = DisassembleFrom(m, k.at, 2, none);
    EXPECT_EQ(listing[0].Length, k.length) << k.text;
    EXPECT_EQ(listing[0].Text, k.text);
    EXPECT_EQ(listing[1].Address, k.next) << k.text;
    // The bytes have to be gathered across the wrap as well. The loop stops at k.length because
    // the two-byte cases have no third element in code to compare with.
    for (int i = 0; i < k.length; ++i) EXPECT_EQ(listing[0].Bytes[i], k.code[i]) << k.text;
    // The CPU agrees about where the next instruction is, for those that fall through.
    if (k.code[0] != 0x18 && k.code[0] != 0xC3) {
      // The disassembler is given an address but the CPU starts from PC, so PC has to be put on
      // the instruction first. For CB 11 at 0xFFFF the step then reads its second byte at 0x0000
      // and ends at 0x0001.
      m.PC = k.at;
      RunCpu(m, true);
      EXPECT_EQ(m.PC, k.next) << k.text;
    }
  }
}

// A label takes the place of the number in jumps, calls, memory operands and 16-bit immediates,
// provided its address matches exactly and its bank is the one mapped. One byte past wVar, 0xC001
// stays a number.
TEST(Disassembler, LabelsStandForMappedAddresses) {
  SymbolTable symbols;
  // Each line gives bank and address in hex, then a name. 0x4000 has one label in bank 1 and
  // another in bank 2, so the address alone cannot choose between them.
  ParseSymbols("00:0150 Start\n01:4000 BankOne\n02:4000 BankTwo\n00:c000 wVar\n00:ff80 hFlag\n00:0236 Near\n",
               symbols);
  // With bank 1 or 2 mapped, the call to 0x4000 reads BankOne or BankTwo. Bank 3 has no label
  // there, so the number stays, yet the target is still 0x4000. A target is given for jumps, calls
  // and RST. It is -1 for data accesses and immediates, even where a label is shown, and for JP
  // HL, whose destination is in a register.
  struct Case { std::vector<int32_t> code; int16_t bank; const char* text; int32_t target; } cases[] = {
      {{0xC3, 0x50, 0x01}, 1, "JP Start", 0x0150},
      {{0xCD, 0x00, 0x40}, 1, "CALL BankOne", 0x4000},
      {{0xCD, 0x00, 0x40}, 2, "CALL BankTwo", 0x4000},
      {{0xC4, 0x00, 0x40}, 3, "CALL NZ,$4000", 0x4000},
      {{0x38, 0x34}, 1, "JR C,Near", 0x0236},
      {{0xFA, 0x00, 0xC0}, 1, "LD A,(wVar)", -1},
      {{0xEA, 0x01, 0xC0}, 1, "LD ($C001),A", -1},
      {{0x08, 0x00, 0xC0}, 1, "LD (wVar),SP", -1},
      {{0xE0, 0x80}, 1, "LDH (hFlag),A", -1},
      {{0xF0, 0x81}, 1, "LDH A,($81)", -1},
      {{0xFF}, 1, "RST $38", 0x0038},
      {{0x21, 0x50, 0x01}, 1, "LD HL,Start", -1},   // a 16-bit immediate that matches a label
      {{0x31, 0x00, 0xC0}, 1, "LD SP,wVar", -1},
      {{0x01, 0x10, 0x00}, 1, "LD BC,$0010", -1},  // a number with no label stays a number
      {{0xE9}, 1, "JP HL", -1},
  };
  for (const auto& k : cases) {
    Machine m = MachineWithCode(k.code, 0x0200);
    // Has to be set before disassembling, as the label is chosen by the bank mapped at that
    // moment. Labels of bank 0 such as Start and wVar are found with bank 1 mapped too, since
    // their addresses lie outside the switchable area from 0x4000 to 0x7FFF.
    m.RomBank = k.bank;
    const Disassembly d = Disassemble(m, 0x0200, symbols);
    // In the LDH cases the operand byte is an offset from 0xFF00: 80 finds hFlag at 0xFF80, while
    // 81 finds no label and keeps the short form ($81) instead of turning into $FF81.
    EXPECT_EQ(d.Text, k.text);
    EXPECT_EQ(d.Target, k.target) << k.text;
  }
}

// A CALL to 0xFFB6 never goes there on this machine: it is the sprite DMA.
TEST(Disassembler, TheSpriteDmaCallSaysWhatItDoes) {
  const SymbolTable none;
  Machine m = MachineWithCode({0xCD, 0xB6, 0xFF}, 0x0200);
  const Disassembly d = Disassemble(m, 0x0200, none);
  EXPECT_EQ(d.Text, "CALL $FFB6");
  // The text keeps the plain address, but no target is given, so nothing that follows targets is
  // led to code this call does not run.
  EXPECT_EQ(d.Target, -1);
  EXPECT_NE(d.Remark.find("sprite DMA"), std::string::npos);
  // CALL Z to the same address gets no remark, so the special case hangs on the opcode CD as well
  // as on the address.
  Machine conditional = MachineWithCode({0xCC, 0xB6, 0xFF}, 0x0200);
  EXPECT_EQ(Disassemble(conditional, 0x0200, none).Remark, "");
}

// Compares finished lines whole, so column widths count. The byte column has room for three bytes,
// eight characters, with two spaces after it, which lines up the text of a one-byte instruction
// with that of a three-byte one.
TEST(Disassembler, ListingLinesShowAddressBytesTextAndRemark) {
  SymbolTable symbols;
  ParseSymbols("00:0165 Start\n", symbols);
  // JP Start fills 0x0150 to 0x0152, so the 27 behind it is listed at 0x0153. The listing goes
  // straight on through memory and does not follow the jump to 0x0165.
  Machine m = MachineWithCode({0xC3, 0x65, 0x01, 0x27}, 0x0150);
  const std::vector<Disassembly> listing = DisassembleFrom(m, 0x0150, 2, symbols);
  EXPECT_EQ(ListingLine(listing[0]), "0150  C3 65 01  JP Start");
  // A remark follows the text after two spaces and a semicolon; the line before has no remark and
  // ends with its text. The opcode table looks for DAA alone, but here the full wording of the
  // remark is fixed.
  EXPECT_EQ(ListingLine(listing[1]), "0153  27        NOP  ; DAA: does nothing here");
}

}  // namespace
}  // namespace tandra::debug
