; Texts and tables.

        .module tables
        .include "hardware.inc"
        .include "variables.inc"

        .area   _CODE

; 8 - 8 cos(2 pi i / 64), rounded: one smooth period from 0 up to 16 and back.
SineTable::
        .db     0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7
        .db     8, 9, 10, 10, 11, 12, 12, 13, 14, 14, 15, 15, 15, 16, 16, 16
        .db     16, 16, 16, 16, 15, 15, 15, 14, 14, 13, 12, 12, 11, 10, 10, 9
        .db     8, 7, 6, 6, 5, 4, 4, 3, 2, 2, 1, 1, 1, 0, 0, 0

; The first two status lines, each character with the key that shows it inverted.
PadLabels::
        .db     PAD_UP, 'U', PAD_UP, 'P', 0, ' '
        .db     PAD_DOWN, 'D', PAD_DOWN, 'N', 0, ' '
        .db     PAD_LEFT, 'L', PAD_LEFT, 'T', 0, ' '
        .db     PAD_RIGHT, 'R', PAD_RIGHT, 'T', 0, ' '
        .db     PAD_A, 'A', 0, ' '
        .db     PAD_B, 'B', 0, ' '
        .db     PAD_SELECT, 'S', PAD_SELECT, 'E', PAD_SELECT, 'L'
        .db     PAD_SELECT, 'E', PAD_SELECT, 'C', PAD_SELECT, 'T', 0, ' '
        .db     PAD_START, 'S', PAD_START, 'T', PAD_START, 'A', PAD_START, 'R', PAD_START, 'T'
        .db     0, ' ', 0, ' ', 0, ' ', 0, ' '

; The five status lines before any value is filled in (16 characters each).
StatusTemplate::
        .ascii  "UP DN LT RT A B "
        .ascii  "SELECT START    "
        .ascii  "PAD 00  VBL 0000"
        .ascii  "SCX 00  SCY 00  "
        .ascii  "A:FLIP -- B:8X16"

; Flip names for the attribute values 0x00, 0x20, 0x40 and 0x60.
FlipNames::
        .ascii  "--X--YXY"

SizeTallText::
        .ascii  "8X16"
SizeShortText::
        .ascii  "8X8 "

SubtitleText::
        .asciz  "DEMO CARTRIDGE"

; The first tile of each title letter, for T A N D R A; 0 ends the list.
TitleTileBases::
        .db     TILE_TITLE + 0, TILE_TITLE + 4, TILE_TITLE + 8
        .db     TILE_TITLE + 12, TILE_TITLE + 16, TILE_TITLE + 4, 0
