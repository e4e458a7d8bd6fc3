# Box2D 2.4.1: Debian's package on Linux.
if(NOT WIN32)
    find_package(box2d 2.4 REQUIRED CONFIG)
endif()
