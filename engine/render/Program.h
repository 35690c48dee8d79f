// Program — a linked GLSL ES program; ProgramState — a program plus uniform values set by name,
// applied before drawing. Attribute names of the standard vertex shader: "a_position",
// "a_color", "a_texCoord" (bound to locations 0, 1, 2 in every program); uniforms: "u_MVPMatrix"
// (mat4), "u_texture" (sampler2D, unit 0); varyings for fragment shaders: "v_fragmentColor" (vec4,
// premultiplied vertex colour) and "v_texCoord" (vec2).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

class Program : public Ref {
public:
    /// Compiles and links; null and a readable log (compile/link errors with the source name) on failure.
    static Program* createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                      const std::string& debugName = "program");
    /// The GL side of createWithSources: compiles and links with the fixed attribute locations;
    /// 0 and the same log lines on failure. Any thread with a context current.
    static unsigned linkSources(const std::string& vertexSource, const std::string& fragmentSource,
                                const std::string& debugName);
    /// The standard position-texture-colour vertex shader source.
    static const std::string& standardVertexShader();
    static const std::string& standardFragmentShader();
    /// Sources of positionTexture(), the sprite program without the vertex colour.
    static const std::string& textureOnlyVertexShader();
    static const std::string& textureOnlyFragmentShader();
    /// Fixed attribute locations of every program.
    static constexpr int kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2;
    /// Shared built-ins, made on first use (null when they fail to build): textured sprites;
    /// position + uniform colour "u_color" (vec4) with "u_MVPMatrix". Owned by the class.
    static Program* positionTextureColor();
    static Program* positionUniformColor();
    /// The sprite program without the vertex colour: draws exactly what positionTextureColor()
    /// draws for quads whose colour is opaque white (the renderer picks it for such batches).
    static Program* positionTexture();
    /// Forgets the built-ins (GL context going away).
    static void releaseBuiltins();
    ~Program() override;

    unsigned getHandle() const { return handle_; }
    /// -1 when the program has no such active uniform (looked up once, then cached).
    int getUniformLocation(const std::string& name) const;
    int getAttribLocation(const std::string& name) const;
    void use() const;
    const std::string& getDebugName() const { return debugName_; }

private:
    Program() = default;
    unsigned handle_ = 0;
    uint64_t context_ = 0;  // currentGLContextId() the handle belongs to
    std::string debugName_;
    mutable std::map<std::string, int> uniforms_;
};

class ProgramState : public Ref {
public:
    /// A program plus uniform values (holds the program); autoreleased; null for a null program.
    static ProgramState* create(Program* program);
    ~ProgramState() override;
    Program* getProgram() const { return program_; }

    void setUniformInt(const std::string& name, int v);
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const Vec2& v);
    void setUniformVec4(const std::string& name, const Color4F& v);
    void setUniformFloatArray(const std::string& name, const float* values, int count);
    /// Uses the program and uploads every uniform set (call with the program bound).
    void apply() const;

private:
    ProgramState() = default;
    RefPtr<Program> program_;
    struct Uniform {
        enum class Kind { Int, Float, Vec2, Vec4, FloatArray } kind;
        std::vector<float> values;
        int intValue = 0;
    };
    std::map<std::string, Uniform> uniforms_;
};

}  // namespace zen
