/*
 * Wraps one SDL window and its OpenGL context behind an opaque handle. Creation starts SDL's video
 * subsystem and builds the pair; the caller then loops on pumping events and presenting a cleared
 * frame until the pump returns false. Destroying releases the context and window, then ends the
 * video subsystem start. Every entry point does nothing for a null handle.
 */
#include "platform/plat_glwindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

struct PLAT_GLWINDOW {
    SDL_Window* pWindow = nullptr;
    SDL_GLContext hContext = nullptr;
};

PLAT_GLWINDOW* G_PlatCreateGLWindow(const char* szTitle, int nWidth, int nHeight) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return nullptr;
    }
    // These attributes apply to windows created afterwards, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    auto* p = new PLAT_GLWINDOW;
    p->pWindow = SDL_CreateWindow(szTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, nWidth, nHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // If either the window or the context fails, hContext stays null. The partly built pair then
    // goes through the normal destroy path, which also undoes the video start.
    if (p->pWindow) p->hContext = SDL_GL_CreateContext(p->pWindow);
    if (!p->hContext) {
        fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        G_PlatDestroyGLWindow(p);
        return nullptr;
    }
    return p;
}

bool G_PlatPumpGLWindow(PLAT_GLWINDOW* pWindow) {
    if (!pWindow) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
    }
    return true;
}

void G_PlatPresentGLWindow(PLAT_GLWINDOW* pWindow, float fRed, float fGreen, float fBlue) {
    if (!pWindow) return;
    // Draws into the context that SDL_GL_CreateContext made current during creation; nothing here
    // switches contexts.
    glClearColor(fRed, fGreen, fBlue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(pWindow->pWindow);
}

void G_PlatDestroyGLWindow(PLAT_GLWINDOW* pWindow) {
    if (!pWindow) return;
    if (pWindow->hContext) SDL_GL_DeleteContext(pWindow->hContext);
    if (pWindow->pWindow) SDL_DestroyWindow(pWindow->pWindow);
    delete pWindow;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
