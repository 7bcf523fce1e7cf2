/*
 * Compresses an image with libjpeg into memory, then has replaceFile put the finished bytes at the
 * path. The library reports fatal errors through a callback that must not return, so onError jumps
 * back to the setjmp armed by the constructor or by writeImage, which turns the error into text.
 * One compressor object serves every image a writer makes.
 */
#include "platform/JpegWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/RegularFile.h"

namespace qv::platform {

namespace {

struct ErrorManager {
    // Must stay the first member: the library knows only this part, and onError casts its address
    // back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->text);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not printed

}  // namespace

struct JpegWriter::State {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    // The image made in memory (the library's allocation), kept here across a jump.
    unsigned char* bytes = nullptr;
    unsigned long size = 0;

    void freeBytes() {
        std::free(bytes);
        bytes = nullptr;
        size = 0;
    }
};

JpegWriter::JpegWriter() {
    auto state = std::make_unique<State>();
    state->info.err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = onError;
    state->errors.base.output_message = onMessage;
    if (setjmp(state->errors.jump)) {
        error_ = state->errors.text;
        return;
    }
    jpeg_create_compress(&state->info);
    // Handed over only after the compressor exists, so after a failure state_ stays null and
    // writeImage and the destructor do nothing.
    state_ = std::move(state);
}

JpegWriter::~JpegWriter() {
    if (!state_) return;
    jpeg_destroy_compress(&state_->info);
    state_->freeBytes();
}

bool JpegWriter::writeImage(const JpegSource& source, const JpegOptions& options, const std::string& path) {
    if (!state_) return false;
    if (!source.pixels || source.width <= 0 || source.height <= 0 || (source.components != 1 && source.components != 3)) {
        error_ = "unusable source image";
        return false;
    }
    // An RGB image 640 pixels wide without a given stride has rows of 1920 bytes.
    const size_t stride = source.rowStride ? source.rowStride : static_cast<size_t>(source.width) * source.components;
    // Made in memory first, then written whole under a temporary name and put in place: a FIFO
    // in the file's place is refused without waiting, and a failure leaves no half image.
    jpeg_compress_struct& info = state_->info;
    // With a null pointer and size 0, jpeg_mem_dest allocates its own buffer instead of writing
    // into an old one.
    state_->freeBytes();
    // Armed anew on each call, since the constructor's jump target died with its frame. The abort
    // below returns the compressor to idle, ready for the next image.
    if (setjmp(state_->errors.jump)) {
        error_ = state_->errors.text;
        jpeg_abort_compress(&info);
        state_->freeBytes();
        return false;
    }
    jpeg_mem_dest(&info, &state_->bytes, &state_->size);
    info.image_width = static_cast<JDIMENSION>(source.width);
    info.image_height = static_cast<JDIMENSION>(source.height);
    info.input_components = source.components;
    info.in_color_space = source.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    // Has to follow jpeg_set_defaults, which sets the sampling factors itself. Factors of 1 for
    // all components keep colour at full resolution.
    if (!options.chromaSubsampling && source.components == 3) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library takes non-const rows but only reads them when compressing.
        JSAMPROW row = const_cast<JSAMPROW>(source.pixels + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // The final size is known only after this call, which flushes the last bytes.
    jpeg_finish_compress(&info);
    FileOpen outcome = FileOpen::Ok;
    const bool written =
        replaceFile(path, std::string_view(reinterpret_cast<const char*>(state_->bytes), state_->size), &outcome);
    // Saved before the buffer is freed and the message built, as either may change errno.
    const int error = errno;
    state_->freeBytes();
    if (!written) {
        error_ = (outcome == FileOpen::NotRegular ? "not a regular file: " : "cannot write ") + path +
                 (outcome == FileOpen::NotRegular ? std::string() : std::string(": ") + std::strerror(error));
    }
    return written;
}

}  // namespace qv::platform
