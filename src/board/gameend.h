// Legality, repetition counting and which result, if any, ends the game.
#pragma once

#include "board/movegen.h"
#include "pocketknight/engine.h"

// The results a game position can have; GAME_GOES_ON when none applies.
constexpr int GAME_GOES_ON = ENGINE_GOES_ON;
constexpr int GAME_WHITE_MATES = ENGINE_WHITE_MATES;
constexpr int GAME_BLACK_MATES = ENGINE_BLACK_MATES;
constexpr int GAME_STALEMATE = ENGINE_STALEMATE;
constexpr int GAME_DRAW_BY_REPETITION = ENGINE_DRAW_BY_REPETITION;
constexpr int GAME_DRAW_BY_FIFTY_MOVES = ENGINE_DRAW_BY_FIFTY_MOVES;
// Given only by game_result_with_material (board/material.h): the library's loops never ask for it.
constexpr int GAME_DRAW_BY_INSUFFICIENT_MATERIAL = ENGINE_DRAW_BY_INSUFFICIENT_MATERIAL;

// Returns 1 when make_move accepts m in the current position (it is tried and taken back), else 0.
int is_legal_move(Move m);

// Returns the first move of the list of ply search_ply that make_move accepts, or 0 when there is none.
Move first_legal_move();

// Returns how many earlier positions since the last capture or pawn move have the current key.
int count_repetitions();

// Returns the result that ends the game in the current position, or GAME_GOES_ON; needs a fresh
// root list at search_ply 0.
int game_result();
