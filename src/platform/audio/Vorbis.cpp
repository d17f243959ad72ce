/*
 * Turns a float clip into an Ogg Vorbis file held in a string, and reads such a string back as
 * interleaved 16-bit frames. Encode pushes the samples through libvorbis a chunk at a time and
 * gathers the finished Ogg pages. Decoder gives libvorbisfile the callbacks in DecoderIo, which
 * walk the shared string by the decoder's _offset, so opening, seeking and reading all move that
 * one position. Probe and DecodeInt16 each build a temporary Decoder and check Ok() before using
 * its numbers.
 */
#include "platform/audio/Vorbis.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::vorbis {

std::optional<std::string> Encode(const AudioClip& clip, float quality, std::string& error) {
    const float* pcm = clip.Data();
    const int ch = clip.Channels();
    if (!pcm) {
        error = clip.Name() + ": no samples to encode";
        return std::nullopt;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    // vorbis_info_init has already run, so a refused format still needs vorbis_info_clear before
    // returning.
    if (vorbis_encode_init_vbr(&vi, ch, clip.SampleRate(), quality) != 0) {
        vorbis_info_clear(&vi);
        error = clip.Name() + ": the encoder refused the format";
        return std::nullopt;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", clip.Name().c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial: the same sound bakes to the same bytes.
    ogg_stream_init(&os, 0x51a7);
    std::string out;
    ogg_page og;
    ogg_packet op;
    // With `all` false this takes out the pages libogg considers full and leaves the rest
    // gathering; with `all` true it forces out what is left, even as a part-filled page.
    auto flush = [&](bool all) {
        while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<const char*>(og.header), static_cast<std::size_t>(og.header_len));
            out.append(reinterpret_cast<const char*>(og.body), static_cast<std::size_t>(og.body_len));
        }
    };
    {
        // A Vorbis stream starts with these three packets in this order, and its audio must begin
        // on a fresh page, hence the forced flush after them.
        ogg_packet header, comment, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comment);
        ogg_stream_packetin(&os, &code);
        flush(true);
    }
    const std::int64_t frames = clip.Frames();
    constexpr int kChunk = 4096;
    // 10000 frames go in as 4096, 4096 and 1808, then a fourth turn with n = 0 marks the end of
    // the stream. An empty clip goes straight to that mark.
    for (std::int64_t done = 0;;) {
        const int n = static_cast<int>(std::min<std::int64_t>(kChunk, frames - done));
        if (n <= 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, n);
            // libvorbis takes one array per channel while the clip is interleaved: in stereo with
            // done = 4096, frame i = 0 of channel 1 comes from pcm[8193].
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) buf[c][i] = pcm[(done + i) * ch + c];
            vorbis_analysis_wrote(&vd, n);
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
        // The end mark releases the last blocks, so the loop may stop only after they have been
        // drained above.
        if (n <= 0) break;
    }
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

struct Decoder::File {
    OggVorbis_File vf;
};

// libvorbisfile keeps the Decoder's address as its source pointer, so the object must not move;
// its deleted copy operations see to that.
struct DecoderIo {
    static size_t Read(void* ptr, size_t size, size_t n, void* source) {
        auto* d = static_cast<Decoder*>(source);
        const std::string& s = *d->_encoded;
        const size_t want = size * n;
        const size_t left = s.size() - std::min(d->_offset, s.size());
        // Near the end the read is cut short: with 10 bytes left and 64 wanted it copies 10, and
        // after that it returns 0, which means end of file.
        const size_t take = std::min(want, left);
        std::memcpy(ptr, s.data() + d->_offset, take);
        d->_offset += take;
        return size ? take / size : 0;
    }
    static int Seek(void* source, ogg_int64_t offset, int whence) {
        auto* d = static_cast<Decoder*>(source);
        const auto size = static_cast<ogg_int64_t>(d->_encoded->size());
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(d->_offset) : size;
        const ogg_int64_t to = base + offset;
        // In a 1000-byte file, -100 from the end gives 900. Position 1000 is allowed as the end;
        // anything beyond is refused and leaves _offset alone.
        if (to < 0 || to > size) return -1;
        d->_offset = static_cast<std::size_t>(to);
        return 0;
    }
    static long Tell(void* source) { return static_cast<long>(static_cast<Decoder*>(source)->_offset); }
};

Decoder::Decoder(std::shared_ptr<const std::string> encoded) : _encoded(std::move(encoded)), _file(std::make_unique<File>()) {
    if (!_encoded) return;
    ov_callbacks cb{DecoderIo::Read, DecoderIo::Seek, nullptr, DecoderIo::Tell};
    // A failed open leaves nothing to clear, so _ok stays false and the destructor skips ov_clear.
    if (ov_open_callbacks(this, &_file->vf, nullptr, 0, cb) != 0) return;
    _ok = true;
    vorbis_info* vi = ov_info(&_file->vf, -1);
    _channels = vi ? vi->channels : 0;
    _rate = vi ? static_cast<int>(vi->rate) : 0;
    _frames = ov_pcm_total(&_file->vf, -1);
    if (_channels < 1 || _channels > 2 || _frames < 0) {
        // Cleared here, with _ok dropped, so that the destructor does not clear it a second time.
        ov_clear(&_file->vf);
        _ok = false;
    }
}

Decoder::~Decoder() {
    if (_ok) ov_clear(&_file->vf);
}

bool Decoder::Seek(std::int64_t frame) {
    return _ok && ov_pcm_seek(&_file->vf, std::clamp<std::int64_t>(frame, 0, _frames)) == 0;
}

int Decoder::Read(std::int16_t* out, int frames) {
    if (!_ok) return 0;
    int done = 0;
    // ov_read may return less than asked. If a stereo request for 1000 frames first yields 2304
    // bytes, that is 576 frames, and the next call writes from out + 1152.
    while (done < frames) {
        int section = 0;
        const long bytes = ov_read(&_file->vf, reinterpret_cast<char*>(out + done * _channels),
                                   (frames - done) * _channels * 2, 0, 2, 1, &section);
        if (bytes <= 0) break;
        done += static_cast<int>(bytes / (2 * _channels));
    }
    return done;
}

std::optional<Info> Probe(const std::string& encoded, std::string& error) {
    Decoder d(std::make_shared<const std::string>(encoded));
    if (!d.Ok()) {
        error = "not an Ogg Vorbis file of one or two channels";
        return std::nullopt;
    }
    Info info;
    info.channels = d.Channels();
    info.sampleRate = d.SampleRate();
    info.frames = d.Frames();
    return info;
}

std::shared_ptr<AudioClip> DecodeInt16(const std::string& name, const std::string& encoded, std::string& error) {
    auto bytes = std::make_shared<const std::string>(encoded);
    Decoder d(bytes);
    if (!d.Ok()) {
        error = name + ": not an Ogg Vorbis file of one or two channels";
        return nullptr;
    }
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(d.Frames() * d.Channels()));
    std::int64_t got = 0;
    while (got < d.Frames()) {
        // Read counts in int, so the clip is taken in slices: 20000 frames arrive as 8192, 8192
        // and 3616.
        const int n = d.Read(pcm.data() + got * d.Channels(), static_cast<int>(std::min<std::int64_t>(8192, d.Frames() - got)));
        if (n <= 0) break;
        got += n;
    }
    // Without this check a short decode would pass as a clip ending in the zeros pcm was filled
    // with.
    if (got != d.Frames()) {
        error = name + ": the file ends early (" + std::to_string(got) + " of " + std::to_string(d.Frames()) + " frames)";
        return nullptr;
    }
    return AudioClip::MakeInt16(name, d.Channels(), d.SampleRate(), std::move(pcm));
}

}  // namespace engine::vorbis
