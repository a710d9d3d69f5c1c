// The board diagram, as the command loops print it.
#include <gtest/gtest.h>

#include "board/position.h"
#include "frontend/display.h"
#include "host/port.h"
#include "script_host.h"

namespace {

TEST(ShowBoard, PrintsTheDiagramOnePieceAtATime) {
    init_zobrist_keys();
    reset_position();
    ScriptHost host;
    active_host = &host.record;
    show_board();
    active_host = nullptr;
    EXPECT_EQ(host.output(),
              "\n8  r n b q k b n r\n7  p p p p p p p p\n6  . . . . . . . .\n5  . . . . . . . .\n"
              "4  . . . . . . . .\n3  . . . . . . . .\n2  P P P P P P P P\n1  R N B Q K B N R\n\n"
              "   a b c d e f g h\n\n");
    // The opening piece, 64 squares, 7 rank labels and the file line.
    EXPECT_EQ(host.pieces().size(), 73u);
    EXPECT_EQ(host.pieces().front(), "\n8 ");
    EXPECT_EQ(host.pieces()[9], "\n7 ");
    EXPECT_EQ(host.pieces().back(), "\n\n   a b c d e f g h\n\n");
}

}  // namespace
