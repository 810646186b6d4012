# Debian's hardening flags (what `dpkg-buildflags` gives with hardening=+all) for builds that do
# not take them from dpkg-buildflags: stack protector, format checks, fortified libc calls, relro
# and immediate binding. Debian's compilers make position-independent programs by default, as
# dpkg-buildflags expects.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Fortified calls need the optimiser, and the sanitizers check those calls themselves (the
# fortified versions hide them from the address sanitizer).
if(NOT KESTROVA_SANITIZE AND NOT KESTROVA_TSAN)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
