#pragma once
// The RGBA image every OpenGL texture of the 3D views is made from: read
// from BMP, JPEG or TGA files, padded to power-of-two sizes, with
// transparency from the top-left pixel, the bounds of its opaque part in
// texture coordinates, a one-colour silhouette for back faces, writers for
// BMP, JPEG, TGA and PNG, and its OpenGL texture object with mipmaps.
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct tagGLRGBQUAD {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const tagGLRGBQUAD&) const = default;
};
static_assert(sizeof(tagGLRGBQUAD) == 4);

struct TFRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A BMP colour table (blue, green, red, reserved per entry) or, overlaid on
// its start, the channel masks of a 16-bit bit-field image.
struct TPalette {
    std::uint8_t Colors[256][4] = {};
    std::uint32_t redMask() const;
    std::uint32_t greenMask() const;
    std::uint32_t blueMask() const;
    void SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b);
};

using TAlphaFunc = std::uint8_t (*)(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

class TGLBMP {
public:
    TGLBMP() = default;
    explicit TGLBMP(const std::string& filename) { LoadImage(filename); }
    ~TGLBMP();
    TGLBMP(const TGLBMP&) = delete;
    TGLBMP& operator=(const TGLBMP&) = delete;

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    int ColorDepth() const noexcept { return FColorDepth; }
    const TFRect& Bounds() const noexcept { return FRect; }
    // Pixels, rows bottom-up without padding.
    tagGLRGBQUAD* GetData() noexcept { return rgbBits.empty() ? nullptr : rgbBits.data(); }
    const tagGLRGBQUAD* GetData() const noexcept { return rgbBits.empty() ? nullptr : rgbBits.data(); }
    // Row nLine counted from the top of the picture (memory row Height - 1 - nLine).
    tagGLRGBQUAD* GetScanline(int nLine);
    tagGLRGBQUAD TransparentColor() const;
    TGLBMP* MaskBMP() const noexcept { return FMask.get(); }
    GLuint TextureID() const noexcept { return FTextureID; }
    bool HatAlpha() const noexcept { return FHatAlpha; }
    int ImageSize() const noexcept { return FImageSize; }
    int JpgQuality() const noexcept { return FJpgQuality; }
    GLint MinFilter() const noexcept { return FMinFilter; }
    GLint MagFilter() const noexcept { return FMagFilter; }
    GLint TexWrapS() const noexcept { return FTexWrapS; }
    GLint TexWrapT() const noexcept { return FTexWrapT; }
    TPalette& Palette() noexcept { return FPalette; }

    // By extension, without regard to case: ".bmp", ".jpg"/".jpeg", ".tga";
    // any other gives false at once. The picture is padded after the reader
    // whatever its result.
    bool LoadImage(const std::string& filename);
    // ".bmp", ".jpg"/".jpeg", ".tga", ".png"; any other gives false.
    bool SaveImage(const std::string& filename);
    // Captures the current OpenGL viewport (a current context) into the
    // image, bottom row first; with a non-empty file name the picture is
    // then saved by SaveImage. False when there is no viewport or saving
    // fails.
    bool SaveScreen(const std::string& filename);
    bool SaveScreen() { return SaveScreen(std::string()); }
    // A zero-filled w x h picture; the mask is dropped.
    void InitEmpty(int w, int h);

    bool AddAlpha(const std::string& filename);
    void SetAlphaFunc(TAlphaFunc aFunc) {
        if (aFunc)
            FAlphaFunc = aFunc;
    }
    bool ColorKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t tolerance);
    bool Stencil(const std::string& filename, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool SetAutoAlpha();
    bool SetAutoBounds();
    // Color is a Windows colour value (red in the low byte).
    void MakeMaskBmp(std::uint32_t Color, bool Mirror);
    bool ToNormalMap(float scale);
    bool Invert();
    bool FlipVert();
    bool FlipHorz();
    bool Rotate180();
    void SetJPGQuality(int quality) { FJpgQuality = quality < 1 ? 1 : (quality > 100 ? 100 : quality); }

    // ---- OpenGL (a current context)
    void GenTexture(bool pS3TC, bool pAni);
    void GenTexture(TGLBMP& GLBMP1, TGLBMP& GLBMP2);
    void DeleteTexture();
    // Hands the texture name to the caller, who deletes it; the image then
    // holds none.
    GLuint ReleaseTexture() noexcept {
        const GLuint t = FTextureID;
        FTextureID = 0;
        return t;
    }
    void Bind() const;
    static void UnBind();
    void SetFilter(GLint min, GLint mag) {
        FMinFilter = min;
        FMagFilter = mag;
    }
    // Only GL_CLAMP and GL_REPEAT are taken.
    void SetTextureWrap(GLint s, GLint t);

private:
    bool ReadBMP(const std::string& filename);
    bool ReadJPG(const std::string& filename);
    bool ReadTGA(const std::string& filename);
    bool WriteTGA(const std::string& filename) const;
    bool WriteJPG(const std::string& filename) const;
    bool WritePNG(const std::string& filename) const;
    bool WriteBMP(const std::string& filename) const;
    // Scanline y (from the top) as red-green-blue triples (blue first with bgr).
    void PackRow(int y, std::uint8_t* out, bool bgr) const;
    // A reader's finished pixels become the image (32 bits); true.
    bool TakePixels(std::vector<tagGLRGBQUAD>&& px, int w, int h);
    void FreeImage();
    void PadToPowerOfTwo();
    void ApplyTexParameters() const;

    int FWidth = 0;
    int FHeight = 0;
    int FColorDepth = 0;
    TFRect FRect{0, 0, 1, 1};
    std::vector<tagGLRGBQUAD> rgbBits;
    TPalette FPalette;
    int FJpgQuality = 75;
    GLint FMinFilter = GL_LINEAR;
    GLint FMagFilter = GL_LINEAR;
    GLint FTexWrapS = GL_REPEAT;
    GLint FTexWrapT = GL_REPEAT;
    int FImageSize = 0;
    TAlphaFunc FAlphaFunc = nullptr;
    std::unique_ptr<TGLBMP> FMask;
    // Texture names belong to the context that made them (CurrentContextKey):
    // a texture made in an off-screen context sets the window's one aside
    // instead of deleting a name of the wrong context; the name set aside is
    // deleted when the image next makes or deletes a texture in its context.
    GLuint FTextureID = 0;
    std::uint64_t FTextureKey = 0;
    GLuint FSpareID = 0;
    std::uint64_t FSpareKey = 0;
    void ForgetTextureOfCurrentContext();
    bool FHatAlpha = false;
};

} // namespace kel
