; The demo's moving parts: the sprite steered with the cross pad (A flips it, B switches
; the sprite size), the swaying background scroll, a bouncing ball and two bobbing ghosts.

        .module game
        .include "hardware.inc"
        .include "variables.inc"

        .globl  CopyBytes, SineTable, StatusTemplate

        .area   _CODE

InitState::
        ld      a, #PLAYER_START_X
        ldh     (hPlayerX), a
        ld      a, #PLAYER_START_Y
        ldh     (hPlayerY), a
        ld      a, #BALL_MIN_X + 36
        ldh     (hBallX), a
        ld      a, #BALL_MIN_Y
        ldh     (hBallY), a
        ld      a, #1
        ldh     (hBallDX), a
        ldh     (hBallDY), a
        ld      a, #LCDC_ON | LCDC_TILES_8000 | LCDC_OBJ_TALL | LCDC_OBJ_ON | LCDC_BG_ON
        ldh     (hLcdc), a
        ld      hl, #StatusTemplate
        ld      de, #TextBuffer
        ld      bc, #STATUS_ROWS * STATUS_COLUMNS
        jp      CopyBytes

; Moves the player two pixels a frame inside the screen; a new press of A steps its flip
; through none, X, Y and both, a new press of B toggles 8x16 and 8x8 sprites.
UpdatePlayer::
        ldh     a, (hPad)
        ld      b, a
        bit     0, b            ; right
        jr      z, 1$
        ldh     a, (hPlayerX)
        cp      a, #PLAYER_MAX_X
        jr      nc, 1$
        add     a, #PLAYER_STEP
        ldh     (hPlayerX), a
1$:     bit     1, b            ; left
        jr      z, 2$
        ldh     a, (hPlayerX)
        cp      a, #PLAYER_STEP
        jr      c, 2$
        sub     a, #PLAYER_STEP
        ldh     (hPlayerX), a
2$:     bit     2, b            ; up
        jr      z, 3$
        ldh     a, (hPlayerY)
        cp      a, #PLAYER_STEP
        jr      c, 3$
        sub     a, #PLAYER_STEP
        ldh     (hPlayerY), a
3$:     bit     3, b            ; down
        jr      z, 4$
        ldh     a, (hPlayerY)
        cp      a, #PLAYER_MAX_Y
        jr      nc, 4$
        add     a, #PLAYER_STEP
        ldh     (hPlayerY), a
4$:     ldh     a, (hPadPrev)   ; keys pressed since the last frame
        cpl
        and     a, b
        ld      c, a
        bit     PADB_A, c
        jr      z, 5$
        ldh     a, (hPlayerFlip)
        add     a, #OAM_FLIP_X
        and     a, #OAM_FLIP_X | OAM_FLIP_Y
        ldh     (hPlayerFlip), a
5$:     bit     PADB_B, c
        ret     z
        ldh     a, (hLcdc)
        xor     a, #LCDC_OBJ_TALL
        ldh     (hLcdc), a
        ret

; The background sways along a figure of eight: 0..16 pixels across every 128 frames and
; 0..8 pixels down every 64.
UpdateScroll::
        ldh     a, (hFrameLo)
        srl     a
        call    SineAt
        ldh     (hScx), a
        ldh     a, (hFrameLo)
        call    SineAt
        srl     a
        ldh     (hScy), a
        ret

; Returns in a the sine table entry (0..16) for phase a (taken modulo 64); keeps hl.
SineAt:
        and     a, #63
        push    hl
        ld      hl, #SineTable
        add     a, l
        ld      l, a
        ld      a, h
        adc     a, #0
        ld      h, a
        ld      a, (hl)
        pop     hl
        ret

; Moves the ball and fills the sprite table: entry 0, drawn on top, is the player.
UpdateActors::
        call    MoveBall
        ld      hl, #ShadowOam
        ldh     a, (hPlayerY)
        ld      b, a
        ldh     a, (hPlayerX)
        ld      c, a
        ld      d, #TILE_PLAYER
        ldh     a, (hPlayerFlip)
        ld      e, a
        call    PutSprite

        ldh     a, (hBallY)
        ld      b, a
        ldh     a, (hBallX)
        ld      c, a
        ld      d, #TILE_BALL
        ld      e, #0
        call    PutSprite

        ldh     a, (hFrameLo)   ; the ghosts bob 0..4 pixels, half a period apart
        add     a, a
        call    SineAt
        srl     a
        srl     a
        add     a, #GHOST_Y
        ld      b, a
        ld      c, #GHOST_LEFT_X
        ld      d, #TILE_GHOST
        ld      e, #0           ; looks right
        call    PutSprite
        ldh     a, (hFrameLo)
        add     a, a
        add     a, #32
        call    SineAt
        srl     a
        srl     a
        add     a, #GHOST_Y
        ld      b, a
        ld      c, #GHOST_RIGHT_X
        ld      d, #TILE_GHOST
        ld      e, #OAM_FLIP_X  ; the same tiles mirrored, looking left
        call    PutSprite

        ld      b, #ARROW_Y
        ld      c, #ARROW_UP_X
        ld      d, #TILE_ARROW
        ld      e, #0
        call    PutSprite
        ld      b, #ARROW_Y
        ld      c, #ARROW_DOWN_X
        ld      d, #TILE_ARROW
        ld      e, #OAM_FLIP_Y  ; the same tiles upside down
        ; fall through

; Writes one sprite entry at hl from screen position (c, b), tile d and attributes e.
PutSprite:
        ld      a, b
        add     a, #16
        ld      (hl+), a
        ld      a, c
        add     a, #8
        ld      (hl+), a
        ld      a, d
        ld      (hl+), a
        ld      a, e
        ld      (hl+), a
        ret

; Moves the ball one pixel each way a frame, turning round at the edges of its box.
MoveBall:
        ldh     a, (hBallDX)
        ld      b, a
        ldh     a, (hBallX)
        add     a, b
        ldh     (hBallX), a
        cp      a, #BALL_MIN_X
        jr      z, 1$
        cp      a, #BALL_MAX_X
        jr      nz, 2$
1$:     ld      a, b
        cpl
        inc     a
        ldh     (hBallDX), a
2$:     ldh     a, (hBallDY)
        ld      b, a
        ldh     a, (hBallY)
        add     a, b
        ldh     (hBallY), a
        cp      a, #BALL_MIN_Y
        jr      z, 3$
        cp      a, #BALL_MAX_Y
        ret     nz
3$:     ld      a, b
        cpl
        inc     a
        ldh     (hBallDY), a
        ret
