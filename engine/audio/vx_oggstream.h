// Ogg Vorbis music streamed through a CAudioStream.
//
//     COggVorbisStream music;
//     music.CreateStream(&playback, "Z:\\opt\\somnara\\sounds\\theme.ogg", 8, 65536, 500);
//     music.GetStream()->SetLooping(true);
//     if (music.GetStream()->StartStreaming() == 1) music.GetStream()->Play();
//
// The file is opened when streaming starts and closed when it stops; the information getters answer
// while it is open.
#ifndef VX_OGGSTREAM_H
#define VX_OGGSTREAM_H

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

private:
    static int M_OVStreamCallback(unsigned char nCommand, char* pBuffer, int nBufferBytes, int* pBytesRead,
                                  void* pUser);
    void M_TakeFrom(COggVorbisStream& other);
    void M_Close();

    char m_szFileName[260];
    CAudioStream m_Stream;
    OggVorbis_File m_Decoder;
    FILE* m_pFile;
    vorbis_info* m_pInfo;
    vorbis_comment* m_pComments;
};

// What an Ogg file's bytes look like, read without decoding: its first page and its last one.
enum VX_OGG_FILE_ENUM {
    VX_OGG_FILE_WHOLE = 0,       // starts with a page and ends with a whole page marked as the stream's end
    VX_OGG_FILE_EMPTY = 1,       // no bytes
    VX_OGG_FILE_NOT_OGG = 2,     // does not start with an Ogg page
    VX_OGG_FILE_CUT = 3,         // its last page is incomplete or not the stream's end: the file was cut
    VX_OGG_FILE_UNREADABLE = 4,  // cannot be opened or read
};
// Looks at the file (in the program's path form); one of the values above.
VX_API int G_OggCheckFile(const char* szFileName);

#endif
