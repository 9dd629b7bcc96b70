# Writes OUTPUT, a C++ source defining zumbra::board::BoardPageFiles() over the bytes of each
# of FILES (a ;-list), so the program carries the board page and reads no file to serve it.
#   cmake -DOUTPUT=board_page_files.cpp -DFILES="a.html;b.css" -P embed_files.cmake
set(arrays "")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
"// Made by src/board/server/embed_files.cmake from the board page's files; not edited by hand.
#include <array>

#include \"static_files.h\"

namespace zumbra::board {
namespace {
${arrays}const std::array<EmbeddedFile, ${index}> kFiles = {{
${table}}};
}  // namespace

std::span<const EmbeddedFile> BoardPageFiles() { return kFiles; }

}  // namespace zumbra::board
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
