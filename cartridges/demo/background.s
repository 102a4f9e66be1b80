; Fills the background map: a brick wall everywhere, with a title panel and a status
; panel on top of it.

        .module background
        .include "hardware.inc"
        .include "variables.inc"

        .globl  TitleTileBases, SubtitleText

        .area   _CODE

DrawBackground::
        call    FillBricks
        ld      hl, #TOP_PANEL_MAP
        ld      b, #TOP_PANEL_WIDTH
        ld      c, #TOP_PANEL_HEIGHT
        call    ClearRect
        ld      hl, #STATUS_PANEL_MAP
        ld      b, #STATUS_PANEL_WIDTH
        ld      c, #STATUS_PANEL_HEIGHT
        call    ClearRect
        call    DrawTitle
        ld      hl, #SubtitleText
        ld      de, #SUBTITLE_MAP
        jp      PrintText

; Bricks are 16 pixels wide and every other row is offset by half a brick.
FillBricks:
        ld      hl, #BG_MAP
        ld      d, #32          ; rows
1$:     ld      a, d
        and     a, #1
        or      a, #TILE_BRICK_LEFT
        ld      b, a
        ld      e, #16          ; pairs of columns
2$:     ld      a, b
        ld      (hl+), a
        xor     a, #TILE_BRICK_LEFT ^ TILE_BRICK_RIGHT
        ld      (hl+), a
        dec     e
        jr      nz, 2$
        dec     d
        jr      nz, 1$
        ret

; Puts blank (white) tiles into a rectangle of b columns and c rows of the map at hl.
ClearRect:
1$:     push    hl
        push    bc
        ld      a, #' '
2$:     ld      (hl+), a
        dec     b
        jr      nz, 2$
        pop     bc
        pop     hl
        ld      a, l
        add     a, #32
        ld      l, a
        ld      a, h
        adc     a, #0
        ld      h, a
        dec     c
        jr      nz, 1$
        ret

; Lays out "TANDRA" in 2x2-tile letters; each letter's tiles are stored top-left,
; bottom-left, top-right, bottom-right.
DrawTitle:
        ld      hl, #TitleTileBases
        ld      de, #TITLE_MAP
1$:     ld      a, (hl+)
        or      a
        ret     z               ; the list ends with 0
        ld      (de), a         ; top left
        inc     a
        ld      b, a            ; bottom left
        inc     a
        inc     de
        ld      (de), a         ; top right
        inc     a
        ld      c, a            ; bottom right
        push    hl
        ld      hl, #31         ; one row down, one column back
        add     hl, de
        ld      (hl), b
        inc     hl
        ld      (hl), c
        pop     hl
        inc     de
        jr      1$

; Copies the zero-terminated text at hl to the map at de.
PrintText::
        ld      a, (hl+)
        or      a
        ret     z
        ld      (de), a
        inc     de
        jr      PrintText
