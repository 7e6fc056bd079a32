/* Preloaded into wayfire 0.9 (Debian 13's) by with_wayland.sh: that wayfire demands a DRM
   device from wlroots' headless backend ("Failed to get DRM file descriptor") and draws
   only with GLES2, and the machines the suite runs on have no GPU. Here the backend
   "has" /dev/null as its device, the GLES2 renderer is made on Mesa's surfaceless EGL
   (llvmpipe; wlroots wants WLR_RENDERER_ALLOW_SOFTWARE=1 for it), and the outputs'
   buffers are memfds that Mesa's software EGL maps as if they were dmabufs. The structs
   below are wlroots 0.18's, the one this wayfire links; 0.10 needs none of this. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void* EGLDisplay;
typedef void* EGLContext;
typedef void* EGLConfig;
typedef intptr_t EGLAttrib;
typedef int32_t EGLint;
typedef unsigned EGLBoolean;
typedef unsigned EGLenum;

struct wlr_backend;
struct wlr_egl;
struct wlr_renderer;
struct wlr_allocator;

struct wlr_egl* wlr_egl_create_with_context(EGLDisplay display, EGLContext context);
struct wlr_renderer* wlr_gles2_renderer_create(struct wlr_egl* egl);

int wlr_backend_get_drm_fd(struct wlr_backend* backend);
struct wlr_renderer* wlr_gles2_renderer_create_with_drm_fd(int drm_fd);
struct wlr_allocator* wlr_allocator_autocreate(struct wlr_backend* backend,
                                               struct wlr_renderer* renderer);

int wlr_backend_get_drm_fd(struct wlr_backend* backend) {
    static int fd = -1;
    (void)backend;
    if (fd < 0) fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    return fd;
}

/* dlsym's object pointer, as a function pointer: ISO C has no cast between the two. */
static void Resolve(void* library, const char* name, void* function_pointer) {
    void* found = dlsym(library, name);
    memcpy(function_pointer, &found, sizeof found);
}

struct wlr_renderer* wlr_gles2_renderer_create_with_drm_fd(int drm_fd) {
    enum {
        kPlatformSurfacelessMesa = 0x31DD,
        kOpenGlEsApi = 0x30A0,
        kContextClientVersion = 0x3098,
        kNone = 0x3038,
    };
    EGLDisplay (*get_platform_display)(EGLenum, void*, const EGLAttrib*) = NULL;
    EGLBoolean (*initialize)(EGLDisplay, EGLint*, EGLint*) = NULL;
    EGLBoolean (*bind_api)(EGLenum) = NULL;
    EGLContext (*create_context)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) = NULL;
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    EGLDisplay display;
    EGLint major, minor;
    const EGLint attributes[] = {kContextClientVersion, 2, kNone};
    EGLContext context;
    struct wlr_egl* wrapped;
    (void)drm_fd;
    if (egl == NULL) {
        fprintf(stderr, "wayfire_no_gpu: no libEGL.so.1\n");
        return NULL;
    }
    Resolve(egl, "eglGetPlatformDisplay", &get_platform_display);
    Resolve(egl, "eglInitialize", &initialize);
    Resolve(egl, "eglBindAPI", &bind_api);
    Resolve(egl, "eglCreateContext", &create_context);
    if (get_platform_display == NULL || initialize == NULL || bind_api == NULL ||
        create_context == NULL) {
        fprintf(stderr, "wayfire_no_gpu: libEGL.so.1 lacks EGL 1.5's functions\n");
        return NULL;
    }
    display = get_platform_display(kPlatformSurfacelessMesa, NULL, NULL);
    if (display == NULL || !initialize(display, &major, &minor)) {
        fprintf(stderr, "wayfire_no_gpu: no surfaceless EGL display\n");
        return NULL;
    }
    bind_api(kOpenGlEsApi);
    /* No config: EGL_KHR_no_config_context, which Mesa has. */
    context = create_context(display, NULL, NULL, attributes);
    if (context == NULL) {
        fprintf(stderr, "wayfire_no_gpu: no GLES2 context\n");
        return NULL;
    }
    wrapped = wlr_egl_create_with_context(display, context);
    return wrapped != NULL ? wlr_gles2_renderer_create(wrapped) : NULL;
}

struct wlr_drm_format {
    uint32_t format;
    size_t len, capacity;
    uint64_t* modifiers;
};

struct wlr_dmabuf_attributes {
    int32_t width, height;
    uint32_t format;
    uint64_t modifier;
    int n_planes;
    uint32_t offset[4];
    uint32_t stride[4];
    int fd[4];
};

struct wlr_buffer_impl {
    void (*destroy)(void* buffer);
    bool (*get_dmabuf)(void* buffer, struct wlr_dmabuf_attributes* attribs);
    bool (*get_shm)(void* buffer, void* attribs);
    bool (*begin_data_ptr_access)(void* buffer, uint32_t flags, void** data, uint32_t* format,
                                  size_t* stride);
    void (*end_data_ptr_access)(void* buffer);
};

struct wlr_allocator_interface {
    void* (*create_buffer)(struct wlr_allocator* alloc, int width, int height,
                           const struct wlr_drm_format* format);
    void (*destroy)(struct wlr_allocator* alloc);
};

void wlr_buffer_init(void* buffer, const struct wlr_buffer_impl* impl, int width, int height);
void wlr_allocator_init(struct wlr_allocator* alloc, const struct wlr_allocator_interface* impl,
                        uint32_t buffer_caps);

/* wlroots' struct wlr_buffer comes first; 512 bytes hold it with room to spare. */
struct MemfdBuffer {
    char base[512];
    int fd;
    int width, height;
    uint32_t format;
};

static void DestroyBuffer(void* buffer) {
    close(((struct MemfdBuffer*)buffer)->fd);
    free(buffer);
}

static bool BufferAsDmabuf(void* buffer, struct wlr_dmabuf_attributes* attributes) {
    const struct MemfdBuffer* b = buffer;
    memset(attributes, 0, sizeof *attributes);
    attributes->width = b->width;
    attributes->height = b->height;
    attributes->format = b->format;
    attributes->modifier = 0; /* linear */
    attributes->n_planes = 1;
    attributes->stride[0] = (uint32_t)b->width * 4;
    attributes->fd[0] = b->fd;
    attributes->fd[1] = attributes->fd[2] = attributes->fd[3] = -1;
    return true;
}

static const struct wlr_buffer_impl kBufferImpl = {
    .destroy = DestroyBuffer,
    .get_dmabuf = BufferAsDmabuf,
};

static void* CreateBuffer(struct wlr_allocator* allocator, int width, int height,
                          const struct wlr_drm_format* format) {
    struct MemfdBuffer* b = calloc(1, sizeof *b);
    (void)allocator;
    if (b == NULL) return NULL;
    b->fd = memfd_create("wayfire-buffer", MFD_CLOEXEC);
    if (b->fd < 0 || ftruncate(b->fd, (off_t)width * height * 4) < 0) {
        if (b->fd >= 0) close(b->fd);
        free(b);
        return NULL;
    }
    b->width = width;
    b->height = height;
    b->format = format->format;
    wlr_buffer_init(b, &kBufferImpl, width, height);
    return b;
}

static void DestroyAllocator(struct wlr_allocator* allocator) { free(allocator); }

static const struct wlr_allocator_interface kAllocatorImpl = {
    .create_buffer = CreateBuffer,
    .destroy = DestroyAllocator,
};

struct wlr_allocator* wlr_allocator_autocreate(struct wlr_backend* backend,
                                               struct wlr_renderer* renderer) {
    enum { kBufferCapDmabuf = 1u << 1 };
    /* Room for wlroots' struct wlr_allocator, which it fills in. */
    struct wlr_allocator* allocator = calloc(1, 256);
    (void)backend;
    (void)renderer;
    if (allocator != NULL) wlr_allocator_init(allocator, &kAllocatorImpl, kBufferCapDmabuf);
    return allocator;
}
