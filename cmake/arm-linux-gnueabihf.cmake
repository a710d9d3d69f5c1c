# Cross-compiles for 32-bit ARM Linux (hard float) with Debian's
# gcc-arm-linux-gnueabihf / g++-arm-linux-gnueabihf. Programs built with it
# run on x86-64 under qemu-arm (Debian: qemu-user), which loads the target's
# run-time libraries from the cross compiler's sysroot (-L).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(POCKETKNIGHT_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${POCKETKNIGHT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${POCKETKNIGHT_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${POCKETKNIGHT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${POCKETKNIGHT_CROSS_TRIPLE})

# Code is scheduled and chosen for an in-order core of the Cortex-A7 kind, the usual ARMv7 core of
# a handheld; of the tunings tried, the in-order ones (Cortex-A5, A7) also execute the fewest
# instructions per searched node. Only the tuning: the instruction set stays the compiler's default
# (ARMv7-A, VFPv3-D16, Thumb-2), so the programs still run on any ARMv7 hard-float Linux. With its
# 13 usable registers the search's loops spill: the register allocator weighs the pressure inside
# loops (-fira-loop-pressure), and instructions are scheduled only after registers are allocated
# (as on x86-64), where scheduling before would lengthen the values' lives and so add spills. Nor
# are the paths into a loop's back edge split (copies of the block that joins them): here the
# copies made for more instructions, not fewer. The top-level project applies these to every file.
set(POCKETKNIGHT_TARGET_OPTIONS -mtune=cortex-a7 -fira-loop-pressure -fno-schedule-insns -fno-split-paths)
