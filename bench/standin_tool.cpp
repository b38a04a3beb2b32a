// A stand-in for the transcoder that costs next to nothing: it writes a tiny
// whole MP4 file (the boxes ftyp, moov and free) to the file after "-o" and
// exits 0 at once, so what a run of the benchmark measures is the cost of
// starting a process and of the batch itself.
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-o") != 0)
            continue;
        std::FILE *output = std::fopen(argv[i + 1], "wb");
        if (!output)
            return 1;
        static const char movie[] = "\0\0\0\x10" "ftypisom\0\0\0\0" "\0\0\0\x08" "moov" "\0\0\0\x0d" "freemovie";
        const bool written = std::fwrite(movie, 1, sizeof movie - 1, output) == sizeof movie - 1;
        return std::fclose(output) == 0 && written ? 0 : 1;
    }
    return 2;
}
