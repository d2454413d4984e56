// Compares the two deflate libraries of the Debian archive on a worksheet
// part: zlib's streaming deflate (as the package writer uses it, 256 KiB
// output chunks) and libdeflate, which compresses whole buffers only, at
// levels 1 and 6.  Prints the median time of 5 runs, MB/s and the size.
//
//     deflate_libs SHEET.xml
//
// (unzip a workbook's xl/worksheets/sheet1.xml to get one).
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

size_t ZlibStream(const std::string& AIn, int ALevel) {
  z_stream z{};
  deflateInit2(&z, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(256 * 1024);
  size_t total = 0;
  const size_t piece = 1 << 20;
  for (size_t at = 0; at < AIn.size() || at == 0; at += piece) {
    const size_t n = std::min(piece, AIn.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AIn.data() + at));
    z.avail_in = static_cast<uInt>(n);
    const int flush = at + n >= AIn.size() ? Z_FINISH : Z_NO_FLUSH;
    int r;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      r = deflate(&z, flush);
      total += out.size() - z.avail_out;
    } while (z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return total;
}

size_t LibdeflateWhole(const std::string& AIn, int ALevel) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(ALevel);
  std::vector<char> out(libdeflate_deflate_compress_bound(c, AIn.size()));
  const size_t n = libdeflate_deflate_compress(c, AIn.data(), AIn.size(), out.data(), out.size());
  libdeflate_free_compressor(c);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deflate_libs SHEET.xml\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string data = s.str();
  struct TCase {
    const char* Name;
    size_t (*Run)(const std::string&, int);
    int Level;
  };
  const TCase cases[] = {{"zlib stream", ZlibStream, 1},
                         {"libdeflate whole", LibdeflateWhole, 1},
                         {"zlib stream", ZlibStream, 6},
                         {"libdeflate whole", LibdeflateWhole, 6}};
  std::printf("%.1f MiB in\n", data.size() / 1048576.0);
  for (const TCase& c : cases) {
    std::vector<double> times;
    size_t size = 0;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      size = c.Run(data, c.Level);
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-18s level %d: %.3f s median, %.0f MB/s, %.1f MiB out\n", c.Name, c.Level, times[2],
                data.size() / times[2] / 1e6, size / 1048576.0);
  }
  return 0;
}
