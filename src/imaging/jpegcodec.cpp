/*
 * Decodes JPEG files or byte arrays into RGB32 QImages and encodes QImages as baseline JPEG,
 * through libjpeg. Each public function fills a job struct and passes it to runDecode or
 * runEncode. Those functions own the libjpeg object and call setjmp. A fatal libjpeg error
 * longjmps back there, where the object is destroyed and false is returned. The caller then throws
 * Error with the stored message. Only decoding keeps libjpeg's first warning and passes it out.
 */
#include "jpegcodec.h"

#include "error.h"

#include <QCoreApplication>
#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace qm::jpeg {

namespace {

// libjpeg reports fatal errors through error_exit; we jump back out with its message.
// The functions that call setjmp keep no C++ objects with destructors alive across it.
struct ErrorManager {
    // Must stay the first member: libjpeg passes back a pointer to it, and errorExit and
    // keepWarning cast that pointer to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Sized for the longest text format_message writes. An empty string means no message arrived.
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Returns into the setjmp branch of runDecode or runEncode, which destroys the libjpeg object.
    // error_exit itself must never return to libjpeg.
    std::longjmp(err->jump, 1);
}

// libjpeg hands its first warning (a stream that ends early, corrupt data) to this.
void keepWarning(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    // Only the first warning is formatted; later ones find the buffer non-empty and are dropped.
    if (!err->warning[0])
        (*cinfo->err->format_message)(cinfo, err->warning);
}

// Replaces libjpeg's default output, which would print the message to stderr.
void quietMessage(j_common_ptr) { }

// Sets up err as the error manager of one libjpeg object: fatal errors jump back to
// err.jump with their message kept; the first warning is kept or, for the encoder, dropped.
// Each function that uses it still calls setjmp itself, as a jump may only return into a
// frame that is still live.
jpeg_error_mgr *useErrorManager(ErrorManager &err, bool keepWarnings)
{
    jpeg_error_mgr *manager = jpeg_std_error(&err.pub);
    manager->error_exit = errorExit;
    manager->output_message = keepWarnings ? keepWarning : quietMessage;
    // Both texts start empty, so passWarning hands out an empty warning when none came.
    err.message[0] = 0;
    err.warning[0] = 0;
    return manager;
}

// Either file or data is set, and file takes precedence. Leaving atLeast as the default invalid
// QSize asks for full size, and out receives the picture.
struct DecodeJob {
    FILE *file = nullptr;
    const QByteArray *data = nullptr;
    QSize atLeast;
    QImage *out = nullptr;
    ErrorManager err;
};

// Example with 4000 x 3000 and atLeast 800 x 600: m = 1 gives 500 x 375, too small, and m = 2
// gives 1000 x 750, so 2/8 is used. The + 7 rounds the sizes up, and 8 (full size) is returned
// when no smaller scale is enough.
int chooseScale(int w, int h, QSize atLeast)
{
    for (int m = 1; m < 8; ++m) {
        const int sw = (w * m + 7) / 8, sh = (h * m + 7) / 8;
        if (sw >= atLeast.width() && sh >= atLeast.height())
            return m;
    }
    return 8;
}

// Returns false with job->err.message set when libjpeg failed.
bool runDecode(DecodeJob *job)
{
    jpeg_decompress_struct cinfo;
    // Zeroed before setjmp, so the error branch can always call jpeg_destroy_decompress on a
    // struct whose fields are either set or null.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = useErrorManager(job->err, true);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    if (job->file)
        jpeg_stdio_src(&cinfo, job->file);
    else
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(job->data->constData()),
            static_cast<unsigned long>(job->data->size()));
    // Set after jpeg_create_decompress, because that call creates the memory manager this field
    // belongs to.
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_read_header(&cinfo, TRUE);
    // Multiplied in 64 bits. For example, 20000 x 6000 = 120 million exceeds the limit and is
    // refused before jpeg_start_decompress allocates anything.
    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) > kMaxPixels) {
        std::snprintf(job->err.message, sizeof job->err.message,
            "The picture is too large to open: %u x %u pixels (at most %lld million pixels).", cinfo.image_width,
            cinfo.image_height, static_cast<long long>(kMaxPixels / 1000000));
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Both colour spaces give four bytes per pixel, so each output row fits a Format_RGB32
    // scanline as it is.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX; // BGRX is QImage's RGB32 in memory
    if (job->atLeast.isValid()) {
        cinfo.scale_num = static_cast<unsigned>(
            chooseScale(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), job->atLeast));
        cinfo.scale_denom = 8;
        // Only scaled decoding uses these settings: the faster integer DCT and plain upsampling,
        // at a small cost in quality.
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&cinfo);
    *job->out
        = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), QImage::Format_RGB32);
    // The QImage is null when its pixel buffer could not be allocated.
    if (job->out->isNull()) {
        std::snprintf(job->err.message, sizeof job->err.message, "Not enough memory for a %ux%u picture",
            cinfo.output_width, cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg writes each row straight into the QImage's memory, one scanline per call, and
        // output_scanline advances by one each time.
        JSAMPROW row = job->out->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Four bytes C, M, Y, K in place; Adobe writes them inverted.
            uchar *px = row;
            for (unsigned x = 0; x < cinfo.output_width; ++x, px += 4) {
                // The four bytes are read into locals first because the same bytes are then
                // overwritten. With inverted values, c * k / 255 is the red level: c = 255 and k =
                // 255 give 255, and c = 0 gives 0. Red, green and blue land in bytes 2, 1 and 0,
                // matching BGRX.
                const int c = px[0], m = px[1], y = px[2], k = px[3];
                px[2] = static_cast<uchar>(c * k / 255);
                px[1] = static_cast<uchar>(m * k / 255);
                px[0] = static_cast<uchar>(y * k / 255);
                px[3] = 0xff;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void passWarning(const DecodeJob &job, QString *warning)
{
    if (warning)
        *warning = QString::fromLocal8Bit(job.err.warning);
}

QImage decodePath(const QString &path, QSize atLeast, QString *warning)
{
    // encodeName gives the path in the file system's encoding. On failure errno still holds
    // fopen's reason for the message.
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        throw Error(QCoreApplication::translate("qm", "Cannot open file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    QImage image;
    DecodeJob job;
    job.file = f;
    job.atLeast = atLeast;
    job.out = &image;
    const bool ok = runDecode(&job);
    // The file is closed on both outcomes before any throw, because runDecode never closes it.
    std::fclose(f);
    if (!ok)
        throw Error(QString::fromLocal8Bit(job.err.message));
    passWarning(job, warning);
    return image;
}

struct EncodeJob {
    const QImage *image = nullptr;
    int quality = 90;
    // jpeg_mem_dest fills this with a buffer that libjpeg allocates with malloc. encode copies the
    // bytes out and frees the buffer.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    ErrorManager err;
};

bool runEncode(EncodeJob *job)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    // Warnings are dropped for encoding; only fatal errors change the result.
    cinfo.err = useErrorManager(job->err, false);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
    cinfo.image_width = static_cast<JDIMENSION>(job->image->width());
    cinfo.image_height = static_cast<JDIMENSION>(job->image->height());
    // Four input bytes per pixel in BGRX order match Format_RGB32 rows, which encode guarantees by
    // converting first. The fourth byte is ignored.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo); // YCbCr, sequential (baseline) Huffman coding
    // TRUE keeps the quantisation tables within baseline limits at any quality.
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The const_cast is needed only because libjpeg's row type is non-const; compressing reads
        // the row and does not change it.
        JSAMPROW row = const_cast<uchar *>(job->image->constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QImage decodeFile(const QString &path, QString *warning) { return decodePath(path, QSize(), warning); }

QImage decodeFileScaled(const QString &path, QSize atLeast) { return decodePath(path, atLeast, nullptr); }

QImage decode(const QByteArray &data, QString *warning)
{
    QImage image;
    DecodeJob job;
    job.data = &data;
    job.out = &image;
    if (!runDecode(&job))
        throw Error(QString::fromLocal8Bit(job.err.message));
    passWarning(job, warning);
    return image;
}

QByteArray encode(const QImage &image, int quality)
{
    if (image.isNull())
        throw Error(QCoreApplication::translate("qm", "There is no picture to write"));
    // Converting first lets any QImage format in, ARGB32 or indexed for instance, and drops any
    // alpha.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    EncodeJob job;
    job.image = &rgb;
    job.quality = quality;
    const bool ok = runEncode(&job);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char *>(job.buffer), static_cast<qsizetype>(job.size));
    // Freed on both paths; if libjpeg failed before allocating, the buffer is null and free does
    // nothing.
    std::free(job.buffer);
    if (!ok)
        throw Error(QString::fromLocal8Bit(job.err.message));
    return bytes;
}

bool looksLikeJpeg(const QByteArray &head)
{
    // Checks the JPEG start-of-image marker followed by the first byte of the next marker. Fewer
    // than three bytes answer false.
    return head.size() >= 3 && static_cast<uchar>(head[0]) == 0xff && static_cast<uchar>(head[1]) == 0xd8
        && static_cast<uchar>(head[2]) == 0xff;
}

} // namespace qm::jpeg
