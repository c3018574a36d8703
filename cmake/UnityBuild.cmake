# Unity builds. With CMAKE_UNITY_BUILD on (the asan preset, which CI builds) each target compiles
# its C++ sources in batches of up to CMAKE_UNITY_BUILD_BATCH_SIZE, a batch as one translation unit,
# so the headers, the GoogleTest templates and the inline code its sources share are compiled once
# a batch instead of once a file.
#
# A batch is one translation unit, so two of its sources must not define the same file-local name
# (in an anonymous namespace, or static): many sources keep small helpers of the same name
# (`le32`, `kText`, a `Shown()` in several end-to-end tests). And a using-directive of one source
# reaches the sources after it: a name it brings in can make another source's call ambiguous or
# pick another overload. vitrel_unity_batches() therefore reads the names each source defines at
# namespace scope, its using-declarations and its using-directives, and fills the batches so that
# no two sources that define one name share a batch (two using-declarations of the same qualified
# name are one name, not a clash), and only sources with the same using-directives do: each source,
# in order, joins the first batch that has room, the same directives and none of its names, else
# starts a new one. It reads what the code style puts at the start of a line (the code is not
# indented inside namespaces): variable and function definitions, classes, structs and enums, the
# values of unnamed enums, aliases, using-declarations and -directives, and macros.
#
# A definition it does not see (one split over lines before its name, say) can still clash: the
# build then stops with "redefinition of" or "conflicting declaration" (or "reference to ... is
# ambiguous") in a file "included from .../Unity/unity_<group>_cxx.cxx". Give one of the two
# names a name of its own, or write the definition so that its name stands on its first line.

# Sets <out> to the names that <source> defines at the start of a line, <usings_out> to its
# using-declarations there as "<name>=<qualified name>", and <directives_out> to its
# using-directives there, sorted.
function(vitrel_unity_names source out usings_out directives_out)
    file(READ ${source} text)
    # Square brackets, semicolons and backslashes would change how CMake splits the list of lines.
    string(REPLACE "[" "(" lines "\n${text}")
    string(REPLACE "]" ")" lines "${lines}")
    string(REPLACE ";" "," lines "${lines}")
    string(REPLACE "\\" "/" lines "${lines}")
    string(REGEX MATCHALL "\n([A-Za-z_]|#define )[^\n]*" lines "${lines}")
    set(names)
    set(usings)
    set(directives)
    set(has_enum OFF)
    foreach(line IN LISTS lines)
        string(SUBSTRING "${line}" 1 -1 line)
        if(line MATCHES "^#define ([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) ([A-Za-z_][A-Za-z0-9_]*)")
            set(name ${CMAKE_MATCH_2})
            # A declaration without a body (`class CFoo;`) defines nothing.
            if(NOT line MATCHES ",[ ]*$")
                list(APPEND names ${name})
            endif()
            if(line MATCHES "^enum( [A-Za-z_][A-Za-z0-9_]*)?( *:.*)?$")
                set(has_enum ON)
            endif()
        elseif(line MATCHES "^enum")
            set(has_enum ON)
        elseif(line MATCHES "^(MATCHER|MATCHER_P[0-9]*|ACTION|ACTION_P[0-9]*)\\(([A-Za-z_][A-Za-z0-9_]*)")
            # gmock's matcher and action macros define a class and a function of that name.
            list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^using namespace ([A-Za-z_:][A-Za-z0-9_:]*)")
            list(APPEND directives ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) =")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using ([A-Za-z_:][A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*)) *,")
            # A using-declaration may be repeated in one namespace: two sources that bring in the
            # same entity by the same qualified name do not clash; one that brings in another
            # entity under that name, or defines it, does.
            list(APPEND usings "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}")
        elseif(line MATCHES "^(namespace|using|template|typedef|extern|static_assert)[ (]")
        elseif(line MATCHES "^([A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&])([A-Za-z_][A-Za-z0-9_]*) *[(={,]")
            # A type (or `static`, `const`) and then the name: a variable or function; a name
            # qualified by a class or namespace is a member, and a line with nothing before
            # the name is a macro call (TEST, BENCHMARK).
            if(NOT CMAKE_MATCH_2 STREQUAL "operator")
                list(APPEND names ${CMAKE_MATCH_2})
            endif()
        endif()
    endforeach()
    if(has_enum)
        # The values of an unnamed or unscoped enum belong to the enclosing namespace.
        string(REGEX MATCHALL "\nenum[^{;\n]*\n{[^}]*}" bodies "${text}")
        foreach(body IN LISTS bodies)
            if(body MATCHES "^\nenum (class|struct) ")
                continue()
            endif()
            string(REGEX MATCHALL "\n    [A-Za-z_][A-Za-z0-9_]*" values "${body}")
            foreach(value IN LISTS values)
                string(STRIP "${value}" value)
                list(APPEND names ${value})
            endforeach()
        endforeach()
    endif()
    if(names)
        list(REMOVE_DUPLICATES names)
    endif()
    if(usings)
        list(REMOVE_DUPLICATES usings)
    endif()
    list(SORT directives)
    list(REMOVE_DUPLICATES directives)
    set(${out} ${names} PARENT_SCOPE)
    set(${usings_out} "${usings}" PARENT_SCOPE)
    set(${directives_out} "${directives}" PARENT_SCOPE)
endfunction()

# Puts the C++ sources of <target> into unity groups of at most CMAKE_UNITY_BUILD_BATCH_SIZE
# sources, no two of which define the same name, and all of which have the same using-directives.
function(vitrel_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(size ${CMAKE_UNITY_BUILD_BATCH_SIZE})
    if(NOT size)
        set(size 8)
    endif()
    set(batches 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${dir}/${source})
        endif()
        if(NOT EXISTS ${source})
            continue()
        endif()
        vitrel_unity_names(${source} names usings directives)
        set(using_names)
        foreach(using IN LISTS usings)
            string(REGEX REPLACE "=.*" "" name "${using}")
            list(APPEND using_names ${name})
        endforeach()
        string(REPLACE ";" "|" directives "${directives}")
        set(chosen -1)
        set(index 0)
        while(index LESS batches)
            list(LENGTH batch_files_${index} count)
            if(count LESS size AND "${directives}" STREQUAL "${batch_directives_${index}}")
                set(free ON)
                foreach(name IN LISTS names)
                    if(name IN_LIST batch_names_${index} OR name IN_LIST batch_using_names_${index})
                        set(free OFF)
                        break()
                    endif()
                endforeach()
                foreach(using IN LISTS usings)
                    if(NOT free)
                        break()
                    endif()
                    string(REGEX REPLACE "=.*" "" name "${using}")
                    if(name IN_LIST batch_names_${index} OR
                       (name IN_LIST batch_using_names_${index} AND NOT using IN_LIST batch_usings_${index}))
                        set(free OFF)
                    endif()
                endforeach()
                if(free)
                    set(chosen ${index})
                    break()
                endif()
            endif()
            math(EXPR index "${index} + 1")
        endwhile()
        if(chosen EQUAL -1)
            set(chosen ${batches})
            math(EXPR batches "${batches} + 1")
        endif()
        set(batch_directives_${chosen} "${directives}")
        list(APPEND batch_files_${chosen} ${source})
        list(APPEND batch_names_${chosen} ${names})
        list(APPEND batch_usings_${chosen} ${usings})
        list(APPEND batch_using_names_${chosen} ${using_names})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    set(index 0)
    while(index LESS batches)
        set_source_files_properties(${batch_files_${index}} TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP ${index})
        math(EXPR index "${index} + 1")
    endwhile()
endfunction()

# Gives every target below <dir> that builds in unity batches its batches.
function(vitrel_unity_build dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(unity ${target} UNITY_BUILD)
        if(unity AND type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
            vitrel_unity_batches(${target})
        endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        vitrel_unity_build(${child})
    endforeach()
endfunction()
