// Toolkit arrays, matrices and the release of wide texts.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// An array's header lies before its objects; the ProArray is the address of the first object.
struct arrayHeaderS {
  // Never exceeds capacity; ProArrayObjectAdd relies on this when it subtracts the two.
  size_t size;      // objects in use
  size_t capacity;  // objects the block holds
  // Bytes per object, fixed by arrayAlloc; every offset into the objects is an index times this.
  size_t objectSize;
  size_t growth;  // objects added when it grows
  // Keeps the objects after the header aligned for any type.
  alignas(std::max_align_t) unsigned char objects[1];
};
// The offset of objects, not sizeof, because sizeof would also count the one placeholder byte and
// its padding.
constexpr size_t headerSize = offsetof(arrayHeaderS, objects);

// Steps back from the first object to the header. It has no null check, so callers test the array
// first, and the pointer must be one that arrayAlloc or ProArrayObjectAdd handed out.
arrayHeaderS* headerOf(ProArray array) {
  return reinterpret_cast<arrayHeaderS*>(static_cast<unsigned char*>(array) - headerSize);
}

// Divides rather than multiplies so that the test itself cannot overflow. A zero object size is
// refused before the division.
bool fitsBlock(size_t count, size_t objectSize) {
  return objectSize && count <= (std::numeric_limits<size_t>::max() - headerSize) / objectSize;
}

}  // namespace

// Clears the output before the other checks, so a failed call leaves the caller a null array, not
// an old pointer.
ProError arrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray* p_array) {
  if (!p_array) return PRO_TK_BAD_INPUTS;
  *p_array = nullptr;
  if (n_objs < 0 || obj_size <= 0 || reallocation_size <= 0) return PRO_TK_BAD_INPUTS;
  // An empty array still gets room for one object: n_objs 0 gives size 0 and capacity 1.
  const size_t capacity = std::max<size_t>(static_cast<size_t>(n_objs), 1);
  if (!fitsBlock(capacity, static_cast<size_t>(obj_size))) return PRO_TK_BAD_INPUTS;
  // calloc zeroes the block, so the first n_objs objects count as in use and read as zero bytes.
  auto* header =
      static_cast<arrayHeaderS*>(std::calloc(1, headerSize + capacity * static_cast<size_t>(obj_size)));
  if (!header) return PRO_TK_GENERAL_ERROR;
  header->size = static_cast<size_t>(n_objs);
  header->capacity = capacity;
  header->objectSize = static_cast<size_t>(obj_size);
  header->growth = static_cast<size_t>(reallocation_size);
  *p_array = header->objects;
  return PRO_TK_NO_ERROR;
}

// A null array counts as empty here, while ProArraySizeGet refuses it.
int arraySize(ProArray array) { return array ? static_cast<int>(headerOf(array)->size) : 0; }

// Takes the array by value, so the caller's own pointer is left dangling and must not be used
// again; ProArrayFree clears it.
ProError arrayFree(ProArray array) {
  if (!array) return PRO_TK_BAD_INPUTS;
  std::free(headerOf(array));
  return PRO_TK_NO_ERROR;
}

}  // namespace proe

using proe::standinC;

ProError ProArrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray* p_array) {
  return standinC::get().call(
      "ProArrayAlloc",
      std::to_string(n_objs) + ", " + std::to_string(obj_size) + ", " + std::to_string(reallocation_size),
      [&](std::string&) -> ProError {
        return proe::arrayAlloc(n_objs, obj_size, reallocation_size, p_array);
      });
}

ProError ProArraySizeGet(ProArray array, int* p_size) {
  return standinC::get().call("ProArraySizeGet", array ? "ARRAY" : "NULL",
                              [&](std::string& outputs) -> ProError {
                                if (!array || !p_size) return PRO_TK_BAD_INPUTS;
                                *p_size = static_cast<int>(proe::headerOf(array)->size);
                                outputs = "-> " + std::to_string(*p_size);
                                return PRO_TK_NO_ERROR;
                              });
}

// Inserts n_objects before index. Growing can move the block, so the new address is written back
// through p_array and any other copy of the old array value becomes invalid.
ProError ProArrayObjectAdd(ProArray* p_array, int index, int n_objects, const void* p_object) {
  return standinC::get().call(
      "ProArrayObjectAdd", std::to_string(index) + ", " + std::to_string(n_objects),
      [&](std::string&) -> ProError {
        if (!p_array || !*p_array || n_objects < 0 || (n_objects && !p_object)) return PRO_TK_BAD_INPUTS;
        proe::arrayHeaderS* header = proe::headerOf(*p_array);
        // -1 appends.
        const size_t at = index == -1 ? header->size : static_cast<size_t>(index);
        // An index equal to the size is accepted and appends, just as -1 does.
        if (index < -1 || at > header->size) return PRO_TK_BAD_INPUTS;
        const size_t count = static_cast<size_t>(n_objects);
        if (count > header->capacity - header->size) {
          const size_t needed = header->size + count;
          size_t capacity = header->capacity;
          // Grows in whole steps: capacity 4, growth 3 and 9 objects needed goes 4, 7, 10. The
          // loop ends because arrayAlloc accepts only a positive growth.
          while (capacity < needed) {
            if (!proe::fitsBlock(capacity + header->growth, header->objectSize)) return PRO_TK_GENERAL_ERROR;
            capacity += header->growth;
          }
          auto* grown = static_cast<proe::arrayHeaderS*>(
              std::realloc(header, proe::headerSize + capacity * header->objectSize));
          // A failed realloc leaves the old block alive, and neither the header nor *p_array has
          // changed yet, so the array stays usable.
          if (!grown) return PRO_TK_GENERAL_ERROR;
          header = grown;
          header->capacity = capacity;
          *p_array = header->objects;
        }
        unsigned char* objects = header->objects;
        // Opens the gap before the new objects are copied in. The ranges may overlap, hence
        // memmove: with size 5, index 2 and one new object, objects 2 to 4 move to 3 to 5.
        std::memmove(objects + (at + count) * header->objectSize, objects + at * header->objectSize,
                     (header->size - at) * header->objectSize);
        // p_object may be null when nothing is added, so the copy is skipped then.
        if (count) std::memcpy(objects + at * header->objectSize, p_object, count * header->objectSize);
        header->size += count;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProArrayObjectRemove(ProArray* p_array, int index, int n_objects) {
  return standinC::get().call(
      "ProArrayObjectRemove", std::to_string(index) + ", " + std::to_string(n_objects),
      [&](std::string&) -> ProError {
        if (!p_array || !*p_array || index < 0 || n_objects < 0) return PRO_TK_BAD_INPUTS;
        proe::arrayHeaderS* header = proe::headerOf(*p_array);
        const size_t at = static_cast<size_t>(index), count = static_cast<size_t>(n_objects);
        // Testing at first keeps size - at from wrapping. With size 5 and index 3, removing 3
        // objects is refused because only 2 follow.
        if (at > header->size || count > header->size - at) return PRO_TK_BAD_INPUTS;
        unsigned char* objects = header->objects;
        // Closes the gap by moving the tail down. The block keeps its capacity and address, so the
        // array value stays valid.
        std::memmove(objects + at * header->objectSize, objects + (at + count) * header->objectSize,
                     (header->size - at - count) * header->objectSize);
        header->size -= count;
        return PRO_TK_NO_ERROR;
      });
}

// Clears the caller's pointer after the release, so a second call with it returns
// PRO_TK_BAD_INPUTS.
ProError ProArrayFree(ProArray* p_array) {
  return standinC::get().call("ProArrayFree", p_array && *p_array ? "ARRAY" : "NULL",
                              [&](std::string&) -> ProError {
                                if (!p_array || !*p_array) return PRO_TK_BAD_INPUTS;
                                std::free(proe::headerOf(*p_array));
                                *p_array = nullptr;
                                return PRO_TK_NO_ERROR;
                              });
}

// Writes the axes as rows 0 to 2 and the origin as row 3, the layout that ProSolidOutlineCompute
// reads back.
ProError ProMatrixInit(const ProVector x, const ProVector y, const ProVector z, const ProPoint3d origin,
                       ProMatrix matrix) {
  return standinC::get().call("ProMatrixInit", "", [&](std::string&) -> ProError {
    if (!x || !y || !z || !origin || !matrix) return PRO_TK_BAD_INPUTS;
    const double* rows[] = {x, y, z, origin};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) matrix[row][column] = rows[row][column];
      // The last column is 0, 0, 0, 1, which makes the matrix affine for points taken as row
      // vectors.
      matrix[row][3] = row == 3 ? 1.0 : 0.0;
    }
    return PRO_TK_NO_ERROR;
  });
}

// Releases with std::free, so the text must come from the malloc family, not from new.
ProError ProWstringFree(char16_t* text) {
  return standinC::get().call("ProWstringFree", text ? "TEXT" : "NULL", [&](std::string&) -> ProError {
    if (!text) return PRO_TK_BAD_INPUTS;
    std::free(text);
    return PRO_TK_NO_ERROR;
  });
}
