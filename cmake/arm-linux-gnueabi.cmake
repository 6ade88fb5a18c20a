# Cross build for the handheld's processor class: 32-bit ARMv4T without a
# floating-point unit (soft-float), with Debian's arm-linux-gnueabi
# toolchain. Programs and tests run under qemu-arm.
#
# Without SWDEMO_ARM_SYSROOT only the math, the renderer and the platform
# layer are built, against the toolchain's own C and C++ libraries. With
# -DSWDEMO_ARM_SYSROOT=<dir> (a sysroot made by scripts/arm-sysroot.sh: the
# distribution's armel SDL libraries and their dependencies) the whole demo
# and its tests are built and run against it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft")
# -Wno-psabi: GCC notes that it passes some aggregates differently since
# GCC 7.1; everything here is built by the one compiler.
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft -Wno-psabi")

# try_compile projects read this file again; hand them the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SWDEMO_ARM_SYSROOT)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(SWDEMO_ARM_SYSROOT)
  get_filename_component(SWDEMO_ARM_SYSROOT "${SWDEMO_ARM_SYSROOT}" ABSOLUTE)
  if(NOT EXISTS "${SWDEMO_ARM_SYSROOT}/.complete")
    message(FATAL_ERROR "${SWDEMO_ARM_SYSROOT} is not a complete sysroot: run scripts/arm-sysroot.sh ${SWDEMO_ARM_SYSROOT}")
  endif()
  # The compiler keeps the toolchain's C library and headers (the sysroot
  # carries the same glibc for run time); headers and libraries of SDL and
  # its companions are searched in the sysroot.
  list(APPEND CMAKE_FIND_ROOT_PATH "${SWDEMO_ARM_SYSROOT}")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SWDEMO_ARM_SYSROOT}")
  set(ENV{PKG_CONFIG_LIBDIR} "${SWDEMO_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${SWDEMO_ARM_SYSROOT}/usr/share/pkgconfig")
  # The libraries SDL pulls in: the linker follows them to check the
  # program's links, through every library directory of the sysroot.
  file(STRINGS "${SWDEMO_ARM_SYSROOT}/.library-dirs" dirs)
  list(TRANSFORM dirs PREPEND "${SWDEMO_ARM_SYSROOT}")
  list(JOIN dirs ":" dirs)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${dirs}")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${SWDEMO_ARM_SYSROOT}")
  set(SWDEMO_CORE_ONLY OFF CACHE BOOL "" FORCE)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabi)
  set(SWDEMO_CORE_ONLY ON CACHE BOOL "" FORCE)
endif()
set(SWDEMO_BENCH OFF CACHE BOOL "" FORCE)
