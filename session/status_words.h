#pragma once
// The words a session tells its front end's status line are made here and in debug/stop_report.h
// (the stops and places), nowhere else.

#include <cstdint>
#include <string>

namespace tandra::session {

// words, then what the recording lost when dropped is not 0: "...; left the recording: 1200
// recorded instructions after this point dropped".
std::string WithDropped(const std::string& words, uint64_t dropped);

// The words of a stop, with below them the kinds the machine does not model met for the first time.
std::string WithNews(const std::string& words, const std::string& news);

// "Running, searching back: 40% of the recording searched"
std::string SearchingWords(uint64_t searched, uint64_t whole);

// The question before a change from outside that drops this many recorded frames.
std::string DropQuestion(uint64_t frames);

}  // namespace tandra::session
