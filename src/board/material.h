// Dead positions: which side can no longer mate, and the game result that counts them as drawn.
// Its own module beside board/gameend: the library's loops print no result for a dead position,
// so the library's link leaves it out; the engine API offers it to the other front ends.
#pragma once

// Returns 1 when color (WHITE or BLACK) cannot mate by any series of legal moves: a lone king; a
// king and one knight against a king with at most queens (nothing to block its own king's
// flight); kings and bishops of one square colour only, with no pawn or knight on the board.
int side_cannot_mate(int color);

// Returns game_result(), or GAME_DRAW_BY_INSUFFICIENT_MATERIAL when the game would go on but
// neither side can mate; needs a fresh root list at search_ply 0.
int game_result_with_material();
