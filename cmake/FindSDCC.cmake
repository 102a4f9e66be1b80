# SDCC's Game Boy assembler, linker and image writer (Debian: sdcc), which build the project's own
# cartridges. Sets SDCC_FOUND and SDCC_SDASGB, SDCC_SDLDGB, SDCC_MAKEBIN.
find_program(SDCC_SDASGB sdasgb)
find_program(SDCC_SDLDGB sdldgb)
find_program(SDCC_MAKEBIN makebin)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SDCC REQUIRED_VARS SDCC_SDASGB SDCC_SDLDGB SDCC_MAKEBIN)
mark_as_advanced(SDCC_SDASGB SDCC_SDLDGB SDCC_MAKEBIN)
