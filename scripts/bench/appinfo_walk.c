/* The reference for reading appinfo.vdf at the speed of its file: map it,
 * walk every record and every entry of every section, build nothing. What
 * the program does on top of this (decoding the three texts it keeps, the
 * map, the rest of the library scan, the answer) is measured against it by
 * scripts/bench/whole-process.sh.
 *
 * Usage: zf-appinfo-walk FILE
 * Prints the number of records, entries, texts and the bytes of the texts;
 * exits 1 when the file cannot be read and 2 when its layout is not the one
 * with a key table (magic 0x07564429). */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kSection = 0, kString = 1, kInt32 = 2, kFloat = 3, kPointer = 4, kWide = 5, kColor = 6,
       kUint64 = 7, kEnd = 8, kInt64 = 10 };

struct Counts {
  uint64_t records, entries, texts, text_bytes;
};

static uint32_t load_u32(const unsigned char *at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}

/* Walks the entries of a record's data from `at` (just after the first
 * section's type byte and key) to the end entry that closes it. Returns 0
 * when the data is damaged. */
static int walk_record(const unsigned char *at, const unsigned char *end, struct Counts *counts) {
  uint64_t depth = 1;
  while (depth > 0) {
    if (at >= end) return 0;
    const unsigned char type = *at++;
    if (type == kEnd) {
      --depth;
      continue;
    }
    if (end - at < 4) return 0;
    at += 4; /* key index */
    ++counts->entries;
    switch (type) {
      case kSection:
        ++depth;
        break;
      case kString: {
        const unsigned char *nul = memchr(at, 0, (size_t)(end - at));
        if (!nul) return 0;
        ++counts->texts;
        counts->text_bytes += (uint64_t)(nul - at);
        at = nul + 1;
        break;
      }
      case kInt32:
      case kFloat:
      case kPointer:
      case kColor:
        if (end - at < 4) return 0;
        at += 4;
        break;
      case kUint64:
      case kInt64:
        if (end - at < 8) return 0;
        at += 8;
        break;
      case kWide:
        while (end - at >= 2 && (at[0] | at[1])) at += 2;
        if (end - at < 2) return 0;
        at += 2;
        break;
      default:
        return 0;
    }
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 64;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 16) {
    perror(argv[1]);
    return 1;
  }
  const size_t size = (size_t)info.st_size;
  const unsigned char *file = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (file == MAP_FAILED) {
    perror("mmap");
    return 1;
  }
  posix_madvise((void *)file, size, POSIX_MADV_SEQUENTIAL);
  uint64_t table;
  memcpy(&table, file + 8, 8);
  if (load_u32(file) != 0x07564429u || table == 0 || table >= size) {
    fprintf(stderr, "%s: not an appinfo.vdf with a key table\n", argv[1]);
    return 2;
  }

  struct Counts counts = {0, 0, 0, 0};
  /* Records: app id, size of the rest, 60 bytes of state and hashes, data. */
  const unsigned char *at = file + 16;
  const unsigned char *records_end = file + table;
  while (records_end - at >= 68) {
    const uint32_t appid = load_u32(at);
    const uint32_t record_size = load_u32(at + 4);
    if (appid == 0 || record_size < 60 || (uint64_t)(records_end - at - 8) < record_size) break;
    const unsigned char *data = at + 68;
    const unsigned char *end = at + 8 + record_size;
    ++counts.records;
    if (end - data >= 5 && data[0] == kSection) walk_record(data + 5, end, &counts);
    at = end;
  }

  /* The key table: NUL-terminated strings up to the end of the file. */
  uint64_t keys = 0;
  for (const unsigned char *key = file + table + 4; key < file + size; ++keys) {
    const unsigned char *nul = memchr(key, 0, (size_t)(file + size - key));
    key = nul ? nul + 1 : file + size;
  }

  printf("%llu records, %llu entries, %llu texts (%llu bytes), %llu keys\n", (unsigned long long)counts.records,
         (unsigned long long)counts.entries, (unsigned long long)counts.texts, (unsigned long long)counts.text_bytes,
         (unsigned long long)keys);
  munmap((void *)file, size);
  close(fd);
  return 0;
}
