// Ogg Vorbis music streamed through a CAudioStream.
//
//     COggVorbisStream music;
//     music.CreateStream(&playback, "Z:\\opt\\somnara\\sounds\\theme.ogg", 8, 65536, 500);
//     music.GetStream()->SetLooping(true);
//     if (music.GetStream()->StartStreaming() == 1) music.GetStream()->Play();
//
// The file is opened when streaming starts and closed when it stops; the information getters answer
// while it is open. The decoder is given only the pages that run on one after the other from the file's
// start (see G_OggCheckPages): whatever follows a break in them is never searched.
#ifndef VX_OGGSTREAM_H
#define VX_OGGSTREAM_H

#include <cstdint>
#include <cstdio>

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

    // What the last start found of the file's pages (a VX_OGG_FILE_ENUM value; VX_OGG_FILE_UNREADABLE
    // before the first), and how many of its bytes, from the start, the decoder was given.
    int GetFileState() const { return m_nFileState; }
    int64_t GetPlayableBytes() const { return m_nPlayableBytes; }

private:
    // The part of the file the decoder reads through its callbacks: bytes 0 to nEnd.
    struct VIEW_TYPE {
        FILE* pFile;
        int64_t nEnd;
        int64_t nAt;
    };
    static size_t M_ViewRead(void* pBuffer, size_t nSize, size_t nCount, void* pView);
    static int M_ViewSeek(void* pView, ogg_int64_t nOffset, int nWhence);
    static int M_ViewClose(void* pView);
    static long M_ViewTell(void* pView);

    static int M_OVStreamCallback(unsigned char nCommand, char* pBuffer, int nBufferBytes, int* pBytesRead,
                                  void* pUser);
    void M_TakeFrom(COggVorbisStream& other);
    void M_Close();

    char m_szFileName[260];
    CAudioStream m_Stream;
    OggVorbis_File m_Decoder;
    FILE* m_pFile;
    VIEW_TYPE m_View;
    int m_nFileState;
    int64_t m_nPlayableBytes;
    vorbis_info* m_pInfo;
    vorbis_comment* m_pComments;
};

// What an Ogg file's bytes look like, read without decoding, page after page from its start. A page is
// whole when its capture pattern, version, segment table and lengths fit the file and its checksum matches;
// the pages must follow one another with nothing between them.
enum VX_OGG_FILE_ENUM {
    VX_OGG_FILE_WHOLE = 0,       // whole pages to the end, the last one marked as the stream's end
    VX_OGG_FILE_EMPTY = 1,       // no bytes
    VX_OGG_FILE_NOT_OGG = 2,     // does not start with an Ogg page
    VX_OGG_FILE_CUT = 3,         // ends inside a page, or after a page that is not the stream's end: cut
    VX_OGG_FILE_UNREADABLE = 4,  // cannot be opened or read
    VX_OGG_FILE_DAMAGED = 5,     // something that is no whole page stands where the next page should start
};
// Stray capture patterns ("OggS" inside a page, not at its start) a file may hold: each is a false start
// that the decoder's searches check at the cost of up to a page. Audio data holds one by chance about
// once in 4 GB; a page that brings the count above this is taken as damage.
constexpr int VX_OGG_STRAY_PATTERNS_ALLOWED = 16;
// Walks the file (in the program's path form) and gives one of the values above; *pPagesBytes (when not
// null) gets the size of the whole pages that follow one another from the start, the part of the file a
// decoder can be given without searching. Reads the file once, from start to end.
VX_API int G_OggCheckPages(const char* szFileName, int64_t* pPagesBytes);
VX_API int G_OggCheckFile(const char* szFileName);

#endif
