#include "platform/JpegWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace qv::platform {

namespace {

struct ErrorManager {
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
    state_ = std::move(state);
}

JpegWriter::~JpegWriter() {
    if (state_) jpeg_destroy_compress(&state_->info);
}

bool JpegWriter::writeImage(const JpegSource& source, const JpegOptions& options, const std::string& path) {
    if (!state_) return false;
    if (!source.pixels || source.width <= 0 || source.height <= 0 || (source.components != 1 && source.components != 3)) {
        error_ = "unusable source image";
        return false;
    }
    const size_t stride = source.rowStride ? source.rowStride : static_cast<size_t>(source.width) * source.components;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error_ = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    jpeg_compress_struct& info = state_->info;
    if (setjmp(state_->errors.jump)) {
        error_ = state_->errors.text;
        jpeg_abort_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(source.width);
    info.image_height = static_cast<JDIMENSION>(source.height);
    info.input_components = source.components;
    info.in_color_space = source.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (!options.chromaSubsampling && source.components == 3) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.pixels + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    const bool closed = std::fclose(file) == 0;
    if (!closed) error_ = "cannot write " + path;
    return closed;
}

}  // namespace qv::platform
