#include "console/byte_buffer.h"

#include <cstring>

void ByteBuffer::Append(std::string_view bytes) {
  if (bytes.size() > Capacity - Length) {
    Overflowed = true;
    return;
  }
  std::memcpy(Data + Length, bytes.data(), bytes.size());
  Length += bytes.size();
}

void ByteBuffer::Append(char byte) {
  if (Length == Capacity) {
    Overflowed = true;
    return;
  }
  Data[Length++] = byte;
}

void ByteBuffer::AppendNumber(unsigned number) {
  char digits[12];
  int length = 0;
  do {
    digits[sizeof digits - 1 - length++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  Append(std::string_view(digits + sizeof digits - length, static_cast<size_t>(length)));
}
