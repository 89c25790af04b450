# cmake -DINPUT=file -DOUTPUT=file.txt -P crlf.cmake: a copy with CRLF line ends, for Notepad.
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
