#pragma once
// The contents of state and replay files from format 2 on: a list of sections, each labelled and
// of its own length, so that a later Tandra adds sections that an earlier one skips, and marks
// those an earlier one must not skip.
//
//   tag      4 characters: letters, digits or spaces; a first letter in upper case marks a
//            section a reader must know to read the file, any other first character one it may
//            skip when it does not know it
//   length   4 bytes, little-endian: the section's bytes
//   bytes    the section's contents
//
// Sections may come in any order; a tag a reader uses may come only once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tandra::files {

constexpr size_t SectionHeaderBytes = 4 + 4;

// The most sections one file's contents may have; a reader refuses more before it keeps any.
constexpr size_t MaxSections = 4096;

// Whether a reader that does not know the tag must refuse the file.
constexpr bool SectionNeeded(std::string_view tag) { return !tag.empty() && tag[0] >= 'A' && tag[0] <= 'Z'; }

// Appends a section header for the tag (4 characters), its length to be set by EndSection; gives
// where the section starts.
size_t BeginSection(std::vector<uint8_t>& out, std::string_view tag);

// Sets the length of the section begun at `start` to the bytes appended after its header since.
void EndSection(std::vector<uint8_t>& out, size_t start);

class Sections {
 public:
  // The sections of a file's contents, each with a whole header, a tag of letters, digits or
  // spaces and its bytes within the contents. A failure's message is the reason alone.
  static Result<Sections> Split(std::span<const uint8_t> contents);

  // Fails, naming it, on the first section marked as needed whose tag is none of these.
  Result<void> RefuseUnknownNeeded(std::span<const std::string_view> known) const;

  // The bytes of the section of this tag, which must be there once, `bytes` long.
  Result<std::span<const uint8_t>> Get(std::string_view tag, size_t bytes) const;

  // The same for a section of any length.
  Result<std::span<const uint8_t>> Get(std::string_view tag) const;

 private:
  struct Section {
    std::string_view Tag;  // into the contents
    std::span<const uint8_t> Bytes;
  };
  std::vector<Section> list_;
};

// The tag as a message shows it, in double quotes.
std::string Quoted(std::string_view tag);

}  // namespace tandra::files
