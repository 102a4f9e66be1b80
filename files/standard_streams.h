#pragma once
// The three standard streams of a program started with some of them closed (`>&-`).

namespace tandra::files {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. The system gives a file the
// lowest free descriptor, so without this the first file the program opened would become its
// standard output or error and take in the text meant for them. Called first thing in main();
// false when /dev/null cannot be opened, and the program should then stop.
bool OpenNullOnClosedStandardStreams();

}  // namespace tandra::files
