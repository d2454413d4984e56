/* The physical limit of an export: the least work any program converting a
 * CSV file into an output of a given size has to do.  It reads the CSV,
 * splits every line into its fields (quoted fields with doubled quotes and
 * line breaks inside them included) and writes as many bytes as the output
 * it stands for has, in 64 KiB blocks.  The bench script times it next to
 * each format's export and divides.
 *
 *     physical_limit IN.csv OUT BYTES
 *
 * Prints the number of records and fields it found on standard error, so
 * that the split cannot be optimised away and can be checked.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: physical_limit IN.csv OUT BYTES\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  static char buffer[1 << 16];
  long long records = 0, fields = 0, fieldBytes = 0;
  int quoted = 0, afterQuote = 0, fieldOpen = 0;
  ssize_t n;
  while ((n = read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      char c = buffer[i];
      if (quoted) {
        if (c == '"') {
          quoted = 0;
          afterQuote = 1;
        } else {
          ++fieldBytes;
        }
        continue;
      }
      if (c == '"') {
        if (afterQuote) ++fieldBytes; /* a doubled quote */
        quoted = 1;
        afterQuote = 0;
        fieldOpen = 1;
        continue;
      }
      afterQuote = 0;
      if (c == ',') {
        ++fields;
        fieldOpen = 1;
      } else if (c == '\n') {
        ++fields;
        ++records;
        fieldOpen = 0;
      } else if (c != '\r') {
        ++fieldBytes;
        fieldOpen = 1;
      }
    }
  }
  if (fieldOpen) {
    ++fields;
    ++records;
  }
  close(in);

  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    perror(argv[2]);
    return 1;
  }
  long long left = atoll(argv[3]);
  memset(buffer, 'x', sizeof buffer);
  while (left > 0) {
    size_t piece = left < (long long)sizeof buffer ? (size_t)left : sizeof buffer;
    ssize_t w = write(out, buffer, piece);
    if (w <= 0) {
      perror(argv[2]);
      return 1;
    }
    left -= w;
  }
  if (close(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  fprintf(stderr, "%lld records, %lld fields, %lld field bytes\n", records, fields, fieldBytes);
  return 0;
}
