// SDL_RWops over a file or over memory, real structures that the game's
// sheet check reads through with SDL's own seek, read and close macros.
// They are taken from a few of their own, not from the heap: the game has
// one or two open at a time, and a sheet that could be opened is never
// passed over for want of memory for its stream.
#include <stdio.h>
#include <string.h>

#include "layer.h"

static const int STREAMS = 8;
static SDL_RWops streams[STREAMS];     // free while its close is NULL

// A stream not in use, cleared; NULL, with SDL's error saying so, when
// every one is.
static SDL_RWops *new_stream(void)
{
    for (int i = 0; i < STREAMS; i++) {
        if (streams[i].close == NULL) {
            memset(&streams[i], 0, sizeof streams[i]);
            return &streams[i];
        }
    }
    SDL_SetError("Too many streams open");
    return NULL;
}

static void free_stream(SDL_RWops *stream)
{
    stream->close = NULL;
}

static rw_offset file_seek(SDL_RWops *stream, rw_offset offset, int whence)
{
    FILE *f = (FILE *)stream->hidden.unknown.data1;
    return fseek(f, offset, whence) == 0 ? (rw_offset)ftell(f) : -1;
}

static rw_count file_read(SDL_RWops *stream, void *to, rw_count size, rw_count count)
{
    if (size <= 0 || count <= 0) {
        return 0;
    }
    return (rw_count)fread(to, (size_t)size, (size_t)count, (FILE *)stream->hidden.unknown.data1);
}

static rw_count no_write(SDL_RWops *, const void *, rw_count, rw_count)
{
    return 0;       // the game writes nothing
}

static int file_close(SDL_RWops *stream)
{
    int status = fclose((FILE *)stream->hidden.unknown.data1);
    free_stream(stream);
    return status == 0 ? 0 : -1;
}

static rw_offset memory_seek(SDL_RWops *stream, rw_offset offset, int whence)
{
    Uint8 *base = stream->hidden.mem.base, *stop = stream->hidden.mem.stop;
    Uint8 *from = whence == RW_SEEK_SET ? base : whence == RW_SEEK_CUR ? stream->hidden.mem.here : stop;
    if (offset < base - from || offset > stop - from) {
        return -1;
    }
    stream->hidden.mem.here = from + offset;
    return (rw_offset)(stream->hidden.mem.here - base);
}

static rw_count memory_read(SDL_RWops *stream, void *to, rw_count size, rw_count count)
{
    if (size <= 0 || count <= 0) {
        return 0;
    }
    size_t left = (size_t)(stream->hidden.mem.stop - stream->hidden.mem.here);
    size_t whole = (size_t)count <= left / (size_t)size ? (size_t)count : left / (size_t)size;
    memcpy(to, stream->hidden.mem.here, whole * (size_t)size);
    stream->hidden.mem.here += whole * (size_t)size;
    return (rw_count)whole;
}

static int memory_close(SDL_RWops *stream)
{
    free_stream(stream);
    return 0;
}

extern "C" SDL_RWops *SDL_RWFromFile(const char *file, const char *mode)
{
    SDL_RWops *stream = new_stream();
    if (stream == NULL) {
        return NULL;
    }
    FILE *f = fopen(file, mode);
    if (f == NULL) {
        SDL_SetError("Couldn't open %s", file);
        return NULL;
    }
    stream->seek = file_seek;
    stream->read = file_read;
    stream->write = no_write;
    stream->close = file_close;
    stream->hidden.unknown.data1 = f;
    return stream;
}

extern "C" SDL_RWops *SDL_RWFromMem(void *memory, int size)
{
    SDL_RWops *stream = new_stream();
    if (stream == NULL) {
        return NULL;
    }
    stream->seek = memory_seek;
    stream->read = memory_read;
    stream->write = no_write;
    stream->close = memory_close;
    stream->hidden.mem.base = stream->hidden.mem.here = (Uint8 *)memory;
    stream->hidden.mem.stop = (Uint8 *)memory + size;
    return stream;
}

extern "C" SDL_RWops *SDL_RWFromConstMem(const void *memory, int size)
{
    return SDL_RWFromMem((void *)memory, size);
}
