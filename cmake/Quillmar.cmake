# Shared compile settings and helpers for the layer libraries and their tests.

add_library(quillmar_options INTERFACE)
target_compile_options(quillmar_options INTERFACE
    -Wall -Wextra
    # A local hiding a member, a base without a virtual destructor and an overload hiding the base's
    # virtual each let a call reach the wrong thing silently.
    -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    # The layout arithmetic must round exactly as written: no fused multiply-add.
    -ffp-contract=off)
if(QUILLMAR_WERROR)
    target_compile_options(quillmar_options INTERFACE -Werror)
endif()
if(QUILLMAR_SANITIZE)
    target_compile_options(quillmar_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(quillmar_options INTERFACE -fsanitize=address,undefined)
endif()

# quillmar_layer(NAME DEPS dep...): one library per folder of src/, built from every source in it.
function(quillmar_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    string(REPLACE "/" "_" target "quillmar_${name}")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC quillmar_options ${ARG_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE quillmar_options ${ARG_DEPS})
    endif()
endfunction()

# quillmar_tests(NAME LIBS lib...): one GoogleTest executable per folder of tests/.
function(quillmar_tests name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" target "quillmar_${name}_tests")
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
