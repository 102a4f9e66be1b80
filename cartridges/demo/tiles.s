; Puts every tile the demo uses into video memory: the bricks and sprites as stored, the
; font expanded from one bit a pixel (plain and inverse), the title letters with a shadow.

        .module tiles
        .include "hardware.inc"
        .include "variables.inc"

        .globl  CopyBytes
        .globl  BrickTiles, BrickTilesSize, SpriteTiles, SpriteTilesSize, Font, TitleLetters

        .area   _CODE

LoadTiles::
        ld      hl, #BrickTiles
        ld      de, #VRAM_TILES + TILE_BRICK_LEFT * 16
        ld      bc, #BrickTilesSize
        call    CopyBytes

        ld      hl, #SpriteTiles
        ld      de, #VRAM_TILES + TILE_PLAYER * 16
        ld      bc, #SpriteTilesSize
        call    CopyBytes

        ld      hl, #Font
        ld      de, #VRAM_TILES + TILE_FONT * 16
        ld      b, #0x00        ; black on white
        ld      c, #>(VRAM_TILES + (TILE_FONT + FONT_GLYPHS) * 16)
        call    ExpandFont

        ld      hl, #Font
        ld      de, #VRAM_TILES + (TILE_FONT + TILE_INVERSE) * 16
        ld      b, #0xFF        ; white on black
        ld      c, #>(VRAM_TILES + (TILE_FONT + TILE_INVERSE + FONT_GLYPHS) * 16)
        call    ExpandFont

        ld      hl, #TitleLetters
        ld      de, #VRAM_TILES + TILE_TITLE * 16
        ld      b, #5           ; T, A, N, D, R
1$:     push    bc
        call    BuildTitleLetter
        ld      a, e            ; skip the right half column the letter also filled
        add     a, #32
        ld      e, a
        ld      a, d
        adc     a, #0
        ld      d, a
        pop     bc
        dec     b
        jr      nz, 1$
        ret

; Expands one-bit glyph rows from hl into tiles at de, writing each row XOR b to both bit
; planes (colour 3 or colour 0), until de reaches page c.
ExpandFont:
        ld      a, (hl+)
        xor     b
        ld      (de), a
        inc     de
        ld      (de), a
        inc     de
        ld      a, d
        cp      c
        jr      nz, ExpandFont
        ret

; Builds the four tiles of one 16x16 title letter at de from 16 rows of two bytes at hl
; (left half, right half). The letter is black with a light grey shadow one pixel right and
; down. The tiles are stored top-left, bottom-left, top-right, bottom-right, so each half
; column is 32 consecutive bytes. Leaves hl after the letter and de after its left column.
BuildTitleLetter:
        ld      bc, #0          ; b, c: the row above, left and right; none above row 0
        ld      a, #16
        ldh     (hRowCount), a
1$:     ld      a, b            ; shift the row above one pixel right across both halves
        srl     a
        ld      b, a
        ld      a, c
        rra
        ld      c, a
        ld      a, (hl)         ; left half: plane 0 letter or shadow, plane 1 letter
        or      b
        ld      (de), a
        inc     de
        ld      a, (hl+)
        ld      (de), a
        ld      b, a
        push    de
        ld      a, e            ; right half, 32 bytes on
        add     a, #31
        ld      e, a
        ld      a, d
        adc     a, #0
        ld      d, a
        ld      a, (hl)
        or      c
        ld      (de), a
        inc     de
        ld      a, (hl+)
        ld      (de), a
        ld      c, a
        pop     de
        inc     de
        ldh     a, (hRowCount)
        dec     a
        ldh     (hRowCount), a
        jr      nz, 1$
        ret
