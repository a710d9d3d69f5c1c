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
