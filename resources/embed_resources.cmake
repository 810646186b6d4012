# Writes a C++ source that holds the bytes of every resource file and the table that names them.
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -DENTRIES=file:type:id,... -P embed_resources.cmake
string(REPLACE "," ";" entries "${ENTRIES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 type)
    list(GET parts 2 id)
    file(READ "${SOURCE_DIR}/${file}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    # 24 bytes a line, then each byte as 0xNN.
    string(REPEAT "[0-9a-f]" 48 line)
    string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "// ${file}\nconst unsigned char resource${index}[${size}] = {\n${bytes}};\n\n")
    string(APPEND table "    {\"${type}\", ${id}, resource${index}, sizeof resource${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
    "// Made at build time from the files under resources/; do not edit.\n"
    "#include \"resources/embedded_resources.h\"\n\n"
    "namespace {\n${arrays}} // namespace\n\n"
    "const EmbeddedResource embeddedResources[] = {\n${table}};\n"
    "const size_t embeddedResourceCount = sizeof embeddedResources / sizeof embeddedResources[0];\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
