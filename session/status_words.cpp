/*
 * Puts status-line texts together from fragments and counts, with no state of its own; an empty
 * fragment leaves no stray separator behind.
 */
#include "session/status_words.h"

namespace tandra::session {

std::string WithDropped(const std::string& words, uint64_t dropped) {
  if (dropped == 0) return words;
  const std::string dropping = std::to_string(dropped) + " recorded instructions after this point dropped";
  return words.empty() ? "Left the recording: " + dropping : words + "; left the recording: " + dropping;
}

std::string WithNews(const std::string& words, const std::string& news) {
  if (news.empty()) return words;
  return words.empty() ? news : words + "\n" + news;
}

std::string SearchingWords(uint64_t searched, uint64_t whole) {
  // Multiplying before dividing keeps the percentage in whole numbers, rounded down: 999 of 1000
  // gives 99. A whole of 0 counts as 1.
  return "Running, searching back: " + std::to_string(searched * 100 / (whole == 0 ? 1 : whole)) +
         "% of the recording searched";
}

std::string DropQuestion(uint64_t frames) {
  // A frame every 33 ms.
  const uint64_t seconds = (frames * 33 + 500) / 1000;
  return "This drops the " + std::to_string(frames) + " recorded frames after this point (about " +
         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + " of play). Go on?";
}

}  // namespace tandra::session
