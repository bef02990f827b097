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
    quillmar_uses_qt(uses_qt ${ARG_LIBS})
    if(uses_qt)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    else()
        # The tests without Qt also run from an optimised build (scripts/test --optimised), which builds
        # only them: `ctest -L qt-free` picks them out.
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS qt-free)
        if(NOT TARGET quillmar_qt_free_tests)
            add_custom_target(quillmar_qt_free_tests)
        endif()
        add_dependencies(quillmar_qt_free_tests ${target})
    endif()
endfunction()

# quillmar_uses_qt(RESULT target...): whether any of the targets links Qt, itself or through the
# project's libraries.
function(quillmar_uses_qt result)
    set(pending ${ARGN})
    set(seen "")
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item MATCHES "^Qt6?::")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET "${item}" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        get_target_property(imported "${item}" IMPORTED)
        if(imported)
            continue()
        endif()
        foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
            get_target_property(libraries "${item}" ${property})
            if(libraries)
                list(APPEND pending ${libraries})
            endif()
        endforeach()
    endwhile()
    set(${result} FALSE PARENT_SCOPE)
endfunction()
