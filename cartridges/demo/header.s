; Interrupt vector and cartridge header. The build's makebin step writes the title, the
; licensee fields and both checksums; the logo area stays zero because this project carries
; no third-party artwork and the machine it targets checks nothing there.

        .module header
        .include "hardware.inc"

        .globl  Start
        .globl  VBlankHandler

        .area   _HEADER (ABS)

        .org    0x0040          ; V-blank, the only interrupt the demo enables
        jp      VBlankHandler

        .org    0x0100          ; entry point
        nop
        jp      Start

        .org    0x0104          ; logo area, 48 bytes, left blank
        .db     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .db     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .db     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

        .org    0x0134          ; title, 16 bytes with the colour flag
        .ascii  "TANDRA DEMO"
        .db     0, 0, 0, 0, 0

        .org    0x0144
        .db     0, 0            ; new licensee code
        .db     0x00            ; no Super Game Boy functions
        .db     0x00            ; ROM only, no bank controller
        .db     0x00            ; 32 KiB ROM
        .db     0x00            ; no cartridge RAM
        .db     0x01            ; non-Japanese
        .db     0x00            ; old licensee code
        .db     0x00            ; version
        .db     0x00            ; header checksum, filled in by the build
        .db     0x00, 0x00      ; global checksum, filled in by the build
