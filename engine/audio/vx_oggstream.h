// Ogg Vorbis music streamed through a CAudioStream.
//
//     COggVorbisStream music;
//     music.CreateStream(&playback, "Z:\\opt\\somnara\\sounds\\theme.ogg", 8, 65536, 500);
//     music.GetStream()->SetLooping(true);
//     if (music.GetStream()->StartStreaming() == 1) music.GetStream()->Play();
//
// The file is opened when streaming starts and closed when it stops; the information getters answer
// while it is open. The decoder is given the pages of the file's first logical stream (the one of its
// first page, by serial number) from the start up to that stream's last page (the end of the first link
// of a chain), each checked whole as it is read, and it reads them in order without seeking: whatever
// follows the first link, or a break in the pages, is never read, and looping opens the decoder again.
// A start costs a bounded part of the file whatever the file holds (VX_OGG_START_LOOKS_BYTES).
#ifndef VX_OGGSTREAM_H
#define VX_OGGSTREAM_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include "engine/audio/vx_audiostream.h"
#include "engine/audio/vx_playback.h"
#include "engine/vx_api.h"

class VX_API COggVorbisStream {
public:
    COggVorbisStream();
    // Takes the other's file name and stream (as CAudioStream's copy does: a play thread of the other is
    // stopped and its file closed first); the stream's data then comes through this object.
    COggVorbisStream(COggVorbisStream& other);
    COggVorbisStream(COggVorbisStream&& other);
    COggVorbisStream& operator=(COggVorbisStream& other);
    COggVorbisStream& operator=(COggVorbisStream&& other);
    ~COggVorbisStream();

    // Builds the embedded stream for the file (a Windows-form or POSIX path). 1; 3 for a null playback
    // object or name (the previous stream is kept as it was); otherwise CPlayback::CreateStream's code.
    // The file is only opened by StartStreaming, which gives 32 when it is missing or not Ogg Vorbis.
    int CreateStream(CPlayback* pPlayback, const char* szFileName, int nBufferCount, int nBufferSize,
                     int nPollInterval);
    // Destroys the embedded stream (stopping its play thread and closing the file); the name is emptied.
    void DestroyStream();

    CAudioStream* GetStream() { return &m_Stream; }
    const char* GetStreamingFile() const { return m_szFileName; }

    // Information of the open file; 0 or null while no file is open.
    int GetVersion() const;
    int GetChannels() const;
    int GetFrequency() const;
    int GetPossibleBitRate() const;  // the nominal bit rate
    const char* GetVendor() const;
    int GetCommentCount() const;
    // The user comment at that index; null without comments or for an index outside 0..count-1.
    const char* GetComment(int nIndex) const;

    // What the last start found of the file's pages as far as it looked (a VX_OGG_FILE_ENUM value;
    // VX_OGG_FILE_UNREADABLE before the first), and up to where in the file the whole pages of the stream
    // it found run. Damage past the start's look ends the play there without a word here.
    int GetFileState() const { return m_nFileState; }
    int64_t GetPlayableBytes() const { return m_nPlayableBytes; }
    // Bytes of the file the last start read: its look over the pages and the decoder's open.
    int64_t GetStartBytesRead() const { return m_nStartBytesRead; }
    // Bytes of sound the decoder gave since the last start, over every pass of a loop.
    int64_t GetDecodedBytes() const { return m_nDecodedBytes.load(); }

private:
    // The page reader over the open file (defined with the stream's code).
    struct PAGES_TYPE;
    static size_t M_PagesRead(void* pBuffer, size_t nSize, size_t nCount, void* pPages);
    // Opens the decoder on the stream's pages from the file's start; false when it does not open.
    bool M_OpenDecoder();
    // Closes the decoder (when open) and forgets what it had decoded; the pages stay.
    void M_CloseDecoder();

    static int M_OVStreamCallback(unsigned char nCommand, char* pBuffer, int nBufferBytes, int* pBytesRead,
                                  void* pUser);
    void M_TakeFrom(COggVorbisStream& other);
    void M_Close();

    char m_szFileName[260];
    CAudioStream m_Stream;
    OggVorbis_File m_Decoder;
    bool m_bDecoderOpen;
    bool m_bDecodedSinceOpen;  // the play thread's: a rewind opens the decoder again only after a read
    PAGES_TYPE* m_pPages;      // owned; null while no file is open
    int m_nFileState;
    int64_t m_nPlayableBytes;
    int64_t m_nStartBytesRead;
    std::atomic<int64_t> m_nDecodedBytes;
    // The open file's information, copied at the start: the play thread opens the decoder again on each
    // pass of a loop while these are read.
    bool m_bInfo;
    int m_nVersion;
    int m_nChannels;
    int m_nFrequency;
    int m_nBitRate;
    std::string m_sVendor;
    std::vector<std::string> m_aComments;
};

// What an Ogg file's bytes look like, read without decoding, page after page from its start. A page is
// whole when its capture pattern, version, segment table and lengths fit the file and its checksum matches;
// the pages must follow one another with nothing between them. The file's first page names its first
// logical stream (by serial number); pages of other streams are passed over, and the walk ends with the
// first stream's last page (the page marked as its end: the end of the first link of a chained file),
// never reading what follows.
enum VX_OGG_FILE_ENUM {
    VX_OGG_FILE_WHOLE = 0,       // whole pages to the first stream's last page
    VX_OGG_FILE_EMPTY = 1,       // no bytes
    VX_OGG_FILE_NOT_OGG = 2,     // does not start with an Ogg page
    VX_OGG_FILE_CUT = 3,         // ends inside a page, or before the first stream's last page: cut
    VX_OGG_FILE_UNREADABLE = 4,  // cannot be opened or read
    VX_OGG_FILE_DAMAGED = 5,     // something that is no whole page stands where the next page should start,
                                 // or other streams' pages run on for VX_OGG_OTHER_STREAMS_ALLOWED bytes
    VX_OGG_FILE_LONG = 6,        // whole pages as far as a stream's start looks (VX_OGG_START_LOOKS_BYTES)
};
// Stray capture patterns ("OggS" inside a page, not at its start) a file may hold. Audio data holds one
// by chance about once in 4 GB; a page that brings the count above this is taken as damage.
constexpr int VX_OGG_STRAY_PATTERNS_ALLOWED = 16;
// Bytes of other streams' pages that may stand between two pages of the first stream: pages of a stream
// that nothing plays, which reading would pass over one by one.
constexpr int64_t VX_OGG_OTHER_STREAMS_ALLOWED = 1 << 20;
// Bytes of the file a stream's start reads at most for its look over the pages, and at most again for
// the decoder's open (whose headers must lie within them); the rest is read as it plays.
constexpr int64_t VX_OGG_START_LOOKS_BYTES = 4 << 20;
// Walks the file (in the program's path form) and gives one of the values above but VX_OGG_FILE_LONG;
// *pPagesBytes (when not null) gets where the whole pages of its first stream that follow one another
// from the start end in the file: the part of the file a decoder is given. Reads the file once, from its
// start to the first stream's last page at most.
VX_API int G_OggCheckPages(const char* szFileName, int64_t* pPagesBytes);
VX_API int G_OggCheckFile(const char* szFileName);

#endif
