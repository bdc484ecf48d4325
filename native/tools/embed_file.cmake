# Embeds one file as a byte array: extern "C" const unsigned char <SYMBOL>[], <SYMBOL>_size.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE ${OUT}.tmp "#include <cstddef>\nextern \"C\" const unsigned char ${SYMBOL}[] = {${bytes}};\nextern \"C\" const std::size_t ${SYMBOL}_size = ${size};\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
