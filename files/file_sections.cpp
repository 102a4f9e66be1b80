/*
 * Writes and reads a run of tagged, length-prefixed sections. A writer calls BeginSection, appends
 * the contents, then calls EndSection with the offset it was given. A reader calls Split once,
 * which checks the framing and keeps views into the contents, so those must outlive the Sections;
 * the lookups then search that list by tag.
 */
#include "files/file_sections.h"

namespace tandra::files {

namespace {

constexpr size_t TagBytes = 4;

bool TagCharacter(uint8_t c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string Quoted(std::string_view tag) {
  std::string quoted(1, '"');
  quoted.append(tag).push_back('"');
  return quoted;
}

// The tag must be exactly 4 characters, or the zeros put here would not lie where EndSection
// writes the length. An offset is returned because it stays valid when the vector reallocates.
size_t BeginSection(std::vector<uint8_t>& out, std::string_view tag) {
  const size_t start = out.size();
  out.insert(out.end(), tag.begin(), tag.end());
  out.insert(out.end(), 4, 0);
  return start;
}

void EndSection(std::vector<uint8_t>& out, size_t start) {
  // With start 10 and 21 bytes in all, the length is 21 - 10 - 8 = 3, written to bytes 14 to 17.
  const auto length = static_cast<uint32_t>(out.size() - start - SectionHeaderBytes);
  for (size_t i = 0; i < 4; ++i) out[start + TagBytes + i] = static_cast<uint8_t>(length >> (8 * i));
}

// Empty contents give an empty list, not a failure. Repeated tags are accepted here; Get refuses
// them when such a tag is asked for.
Result<Sections> Sections::Split(std::span<const uint8_t> contents) {
  Sections sections;
  size_t at = 0;
  for (size_t number = 1; at < contents.size(); ++number) {
    const std::string name = "its section " + std::to_string(number);
    if (number > MaxSections) return Error{"it has more than " + std::to_string(MaxSections) + " sections"};
    const size_t left = contents.size() - at;
    if (left < SectionHeaderBytes) {
      return Error{name + " is cut short: " + std::to_string(left) + " bytes, less than its header alone (" +
                   std::to_string(SectionHeaderBytes) + ")"};
    }
    for (size_t i = 0; i < TagBytes; ++i) {
      if (!TagCharacter(contents[at + i])) return Error{name + " has no tag of four letters, digits or spaces"};
    }
    const std::string_view tag(reinterpret_cast<const char*>(contents.data() + at), TagBytes);
    uint64_t length = 0;
    for (size_t i = 0; i < 4; ++i) length |= uint64_t{contents[at + TagBytes + i]} << (8 * i);
    // Compared with the room left instead of added to the position, so a huge length cannot
    // overflow. With 20 bytes left, 12 is accepted and 13 refused.
    if (length > left - SectionHeaderBytes) {
      return Error{name + ", " + Quoted(tag) + ", is " + std::to_string(length) + " bytes long, more than the " +
                   std::to_string(left - SectionHeaderBytes) + " left after its header"};
    }
    sections.list_.push_back({tag, contents.subspan(at + SectionHeaderBytes, static_cast<size_t>(length))});
    // Moves on by at least the 8 header bytes, so sections of length 0 still bring the loop to its
    // end.
    at += SectionHeaderBytes + static_cast<size_t>(length);
  }
  return sections;
}

Result<void> Sections::RefuseUnknownNeeded(std::span<const std::string_view> known) const {
  for (const Section& section : list_) {
    if (!SectionNeeded(section.Tag)) continue;
    bool isKnown = false;
    for (std::string_view tag : known) isKnown = isKnown || tag == section.Tag;
    if (!isKnown) {
      return Error{"its section " + Quoted(section.Tag) +
                   " is one this Tandra does not know and is marked as needed to read the file (a newer "
                   "Tandra may have written it)"};
    }
  }
  return {};
}

Result<std::span<const uint8_t>> Sections::Get(std::string_view tag) const {
  const Section* found = nullptr;
  for (const Section& section : list_) {
    if (section.Tag != tag) continue;
    if (found) return Error{"it has the section " + Quoted(tag) + " twice"};
    // The search goes on after a match, to notice a second section of the same tag.
    found = &section;
  }
  if (!found) return Error{"it has no section " + Quoted(tag)};
  return found->Bytes;
}

Result<std::span<const uint8_t>> Sections::Get(std::string_view tag, size_t bytes) const {
  Result<std::span<const uint8_t>> section = Get(tag);
  // A missing or doubled section keeps the failure Get gave it; the length is compared only on
  // success.
  if (section && section->size() != bytes) {
    return Error{"its section " + Quoted(tag) + " is " + std::to_string(section->size()) + " bytes long, not " +
                 std::to_string(bytes)};
  }
  return section;
}

}  // namespace tandra::files
