; Writes the status lines into the text buffer: the key names (white on black while held),
; the joypad byte, the V-blank count, the scroll registers, the flip and the sprite size.

        .module status_text
        .include "hardware.inc"
        .include "variables.inc"

        .globl  CopyBytes, PadLabels, FlipNames, SizeTallText, SizeShortText

        .area   _CODE

PAD_VALUE_TEXT   = TextBuffer + 2 * STATUS_COLUMNS + 4
FRAME_TEXT       = TextBuffer + 2 * STATUS_COLUMNS + 12
SCX_TEXT         = TextBuffer + 3 * STATUS_COLUMNS + 4
SCY_TEXT         = TextBuffer + 3 * STATUS_COLUMNS + 12
FLIP_TEXT        = TextBuffer + 4 * STATUS_COLUMNS + 7
SIZE_TEXT        = TextBuffer + 4 * STATUS_COLUMNS + 12

UpdateStatusText::
        ldh     a, (hPad)
        ld      b, a
        ld      hl, #PadLabels  ; pairs of (key bit, character)
        ld      de, #TextBuffer
        ld      c, #2 * STATUS_COLUMNS
1$:     ld      a, (hl+)
        and     a, b
        ld      a, (hl+)
        jr      z, 2$
        or      a, #TILE_INVERSE
2$:     ld      (de), a
        inc     de
        dec     c
        jr      nz, 1$

        ld      hl, #PAD_VALUE_TEXT
        ldh     a, (hPad)
        call    PutHex
        ld      hl, #FRAME_TEXT
        ldh     a, (hFrameHi)
        call    PutHex
        ldh     a, (hFrameLo)
        call    PutHex
        ld      hl, #SCX_TEXT
        ldh     a, (hScx)
        call    PutHex
        ld      hl, #SCY_TEXT
        ldh     a, (hScy)
        call    PutHex

        ldh     a, (hPlayerFlip) ; 0x00, 0x20, 0x40, 0x60 give 0, 2, 4, 6
        swap    a
        ld      e, a
        ld      d, #0
        ld      hl, #FlipNames
        add     hl, de
        ld      de, #FLIP_TEXT
        ld      a, (hl+)
        ld      (de), a
        inc     de
        ld      a, (hl)
        ld      (de), a

        ld      hl, #SizeTallText
        ldh     a, (hLcdc)
        bit     2, a
        jr      nz, 3$
        ld      hl, #SizeShortText
3$:     ld      de, #SIZE_TEXT
        ld      bc, #4
        jp      CopyBytes

; Writes a as two hexadecimal digits at hl and advances hl.
PutHex:
        ld      b, a
        swap    a
        call    PutHexDigit
        ld      a, b
PutHexDigit:
        and     a, #0x0F
        cp      a, #10
        jr      c, 1$
        add     a, #'A' - '0' - 10
1$:     add     a, #'0'
        ld      (hl+), a
        ret
