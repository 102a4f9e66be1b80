#!/bin/sh
# The core is the machine alone: its library calls nothing that opens, reads or looks at a file,
# so that a cartridge comes to it as bytes from whoever read them.
# Usage: opens_no_file.sh NM LIBRARY
nm="$1"; library="$2"
found=$("$nm" -u "$library" | awk '{ print $NF }' | grep -E \
  '^(fopen|fopen64|freopen|fread|fgets|fgetc|getc|open|open64|openat|read|pread|mmap|stat|stat64|lstat|fstat|fstatat|statx|__xstat|__xstat64|__lxstat|__fxstat|access|opendir|readdir)$|_ZNSt10filesystem|basic_filebuf|basic_ifstream|basic_ofstream|basic_fstream' | sort -u)
if [ -n "$found" ]; then
  echo "the core library uses file functions:"
  echo "$found"
  exit 1
fi
echo "the core library uses no file function"
