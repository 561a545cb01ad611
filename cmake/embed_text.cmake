# Writes a C++ file that holds text files as strings, one function each:
#   cmake -DOUTPUT=out.cc -DHEADER=x.h -DFILES="a.css=Name;b.js=Other" -P embed_text.cmake
# Each text goes in raw string literals of at most 8000 bytes (long literals
# are a portability hazard) joined at run time.
set(body "// Made by cmake/embed_text.cmake; do not edit.\n#include \"${HEADER}\"\n\nnamespace tovalmere {\n")
foreach(entry IN LISTS FILES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 file)
  list(GET pair 1 name)
  file(READ "${file}" text)
  # ASCII only: a piece boundary may then fall anywhere.
  if(text MATCHES "[^\t\n\r -~]")
    message(FATAL_ERROR "${file}: only ASCII is allowed (write \\u escapes)")
  endif()
  string(APPEND body "\nconst std::string& ${name}() {\n  static const std::string* text = new std::string(std::string()")
  string(LENGTH "${text}" left)
  set(at 0)
  while(left GREATER 0)
    string(SUBSTRING "${text}" ${at} 8000 piece)
    string(LENGTH "${piece}" n)
    string(APPEND body "\n      + R\"tovalmere_text(${piece})tovalmere_text\"")
    math(EXPR at "${at} + ${n}")
    math(EXPR left "${left} - ${n}")
  endwhile()
  string(APPEND body ");\n  return *text;\n}\n")
endforeach()
string(APPEND body "\n}  // namespace tovalmere\n")
file(WRITE "${OUTPUT}" "${body}")
