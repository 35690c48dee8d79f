// Program and ProgramState — GLSL ES 1.00 compile/link with readable error logs, the built-in
// sprite and uniform-colour programs, and uniform values kept by name until drawing.
#include "engine/render/Program.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace zen {

namespace {

// Indexed by the stage test in compile(): 0 for GL_VERTEX_SHADER, 1 for anything else.
const char* kStageNames[] = {"vertex", "fragment"};

// Shaders and programs have separate GL query functions, so isProgram must match the kind of
// object passed in.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating NUL in the length, so 1 means an empty log and 0 means none.
    if (length <= 1) return "(no log)";
    // The buffer has room for the NUL that GL writes, and the loop below trims it with any
    // trailing newlines. A log "bad\n" reports length 5 and comes back as "bad".
    std::string log(static_cast<size_t>(length), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns a shader the caller must delete, or 0 after logging the reason. A failed shader is
// deleted here, but after its log has been read, since the log goes with the object.
GLuint compile(GLenum type, const std::string& source, const std::string& debugName) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        ZLOG_ERROR("Program", "%s: glCreateShader failed (no GL context?)", debugName.c_str());
        return 0;
    }
    const char* text = source.c_str();
    // With a null length array GL reads the text up to its NUL. It copies the source, so the
    // string need not outlive this call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        ZLOG_ERROR("Program", "%s: %s shader does not compile: %s", debugName.c_str(),
                   kStageNames[type == GL_VERTEX_SHADER ? 0 : 1], infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

const char* kStandardVertex = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kStandardFragment = R"(precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor;
}
)";

// The standard pair without the vertex colour, for quads whose colour is opaque white: texture ×
// (1, 1, 1, 1) is the texture, and the rasteriser has one varying fewer to set up and interpolate.
const char* kTextureOnlyVertex = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// GLSL ES gives fragment shaders no default float precision, so without the first line the float
// declarations would not compile.
const char* kTextureOnlyFragment = R"(precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// gl_PointSize matters when points are drawn. Uniforms start at 0 after linking, so code drawing
// points with this program has to set u_pointSize first.
const char* kUniformColorVertex = R"(attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform float u_pointSize;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
}
)";

// There is no u_texture here, so createWithSources() gets location -1 and skips its sampler setup.
const char* kUniformColorFragment = R"(precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

// The built-in programs of the current context. Never destroyed: at exit no context is left to
// delete them in.
struct Builtins {
    RefPtr<Program> positionTextureColor, positionUniformColor, positionTexture;
};
Builtins& builtins() {
    // The static is just a pointer, so no destructor runs for the slots at exit.
    static Builtins* held = new Builtins();
    return *held;
}
uint64_t gBuiltinContext = 0;  // currentGLContextId() the built-ins were made in

// A new context (tests boot many views) makes the old built-ins meaningless: rebuild them.
void checkBuiltinContext() {
    const uint64_t current = currentGLContextId();
    if (current == gBuiltinContext) return;
    // Runs with the new context already current, so ~Program() sees a different context id and
    // leaves the old handles alone. On the first call the slots are still empty and nothing is
    // released.
    Program::releaseBuiltins();
    gBuiltinContext = current;
}

// A shared built-in of the current context, made on first use.
Program* builtin(RefPtr<Program>& slot, const char* vertex, const char* fragment, const char* name) {
    // Has to come before the slot is tested. The slot is a reference into builtins(), so a reset
    // made in here is seen by the next line, which then builds the program anew.
    checkBuiltinContext();
    // A failed build leaves the slot empty: the caller gets null, and the next request compiles
    // and logs again.
    if (!slot) slot = Program::createWithSources(vertex, fragment, name);
    return slot.get();
}

}  // namespace

// Returns a bare handle that the caller owns. Each failure path deletes what was made before it,
// so 0 leaves no GL objects behind.
unsigned Program::linkSources(const std::string& vertexSource, const std::string& fragmentSource,
                              const std::string& debugName) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, debugName);
    if (vs == 0) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, debugName);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint handle = glCreateProgram();
    glAttachShader(handle, vs);
    glAttachShader(handle, fs);
    // Same locations in every program, so the renderer sets its vertex layout once.
    glBindAttribLocation(handle, kAttribPosition, "a_position");
    glBindAttribLocation(handle, kAttribColor, "a_color");
    // Binding a name the shaders do not declare is allowed, so the programs without a_color or
    // a_texCoord pass through here as well.
    glBindAttribLocation(handle, kAttribTexCoord, "a_texCoord");
    // Attribute bindings take effect at link time, so they must all be made before this call.
    glLinkProgram(handle);
    // An attached shader is merely marked for deletion and lives until its program goes. Doing
    // this before the status check covers both outcomes: on failure, deleting the program frees
    // the shaders too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(handle, GL_LINK_STATUS, &ok);
    if (!ok) {
        ZLOG_ERROR("Program", "%s: does not link: %s", debugName.c_str(), infoLog(handle, true).c_str());
        glDeleteProgram(handle);
        return 0;
    }
    return handle;
}

// Takes over the handle from linkSources() and records the context it was made in, which the
// destructor checks later. The result is autoreleased, so a caller that keeps it must hold a
// reference.
Program* Program::createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                    const std::string& debugName) {
    const GLuint handle = linkSources(vertexSource, fragmentSource, debugName);
    if (handle == 0) return nullptr;
    auto* program = new Program();
    program->handle_ = handle;
    program->context_ = currentGLContextId();
    program->debugName_ = debugName;
    const int sampler = program->getUniformLocation("u_texture");
    if (sampler >= 0) {
        // glUniform1i writes to the program in use, so this one is bound for a moment and the
        // previous one put back, leaving the caller's GL state as it was. If none was bound,
        // previous is 0 and that is restored.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(handle);
        glUniform1i(sampler, 0);
        glUseProgram(static_cast<GLuint>(previous));
    }
    ZEN_CHECK_GL();
    return autoreleased(program);
}

const std::string& Program::standardVertexShader() {
    // The literal is copied into a string once, on the first call, so the returned reference stays
    // valid for later callers.
    static const std::string source = kStandardVertex;
    return source;
}

const std::string& Program::standardFragmentShader() {
    static const std::string source = kStandardFragment;
    return source;
}

const std::string& Program::textureOnlyVertexShader() {
    static const std::string source = kTextureOnlyVertex;
    return source;
}

const std::string& Program::textureOnlyFragmentShader() {
    static const std::string source = kTextureOnlyFragment;
    return source;
}

Program* Program::positionTextureColor() {
    return builtin(builtins().positionTextureColor, kStandardVertex, kStandardFragment, "position-texture-colour");
}

Program* Program::positionUniformColor() {
    return builtin(builtins().positionUniformColor, kUniformColorVertex, kUniformColorFragment,
                   "position-uniform-colour");
}

Program* Program::positionTexture() {
    return builtin(builtins().positionTexture, kTextureOnlyVertex, kTextureOnlyFragment, "position-texture");
}

// Drops the class's own references; a ProgramState still holding one of these programs keeps it
// alive. The remembered context id is not touched: a later request in the same context finds an
// empty slot and builds again.
void Program::releaseBuiltins() {
    Builtins& b = builtins();
    b.positionTextureColor.reset();
    b.positionUniformColor.reset();
    b.positionTexture.reset();
}

// A handle from another context is dropped without any GL call.
Program::~Program() {
    // Only in its own context: after a context change the number may name someone else's program.
    if (handle_ != 0 && context_ == currentGLContextId()) glDeleteProgram(handle_);
}

int Program::getUniformLocation(const std::string& name) const {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const int location = glGetUniformLocation(handle_, name.c_str());
    // A location of -1 is stored too, so a missing name costs one GL query, not one per draw.
    // Locations stay fixed until a program is linked again, which nothing here does to an existing
    // handle.
    uniforms_.emplace(name, location);
    return location;
}

int Program::getAttribLocation(const std::string& name) const {
    // Not cached, unlike uniform locations. For a_color this gives 1 where the shader uses it and
    // -1 where it does not, as in the texture-only program.
    return glGetAttribLocation(handle_, name.c_str());
}

void Program::use() const {
    // The handle has meaning in the context it was made in, so that one must be current.
    glUseProgram(handle_);
}

// --- ProgramState ---------------------------------------------------------------------------

ProgramState* ProgramState::create(Program* program) {
    if (!program) {
        ZLOG_ERROR("Program", "ProgramState needs a program");
        return nullptr;
    }
    auto* state = new ProgramState();
    state->program_ = program;
    return autoreleased(state);
}

ProgramState::~ProgramState() = default;

// Stores the value without touching GL; it reaches the program in apply(). Setting a name again
// replaces both its value and its kind.
void ProgramState::setUniformInt(const std::string& name, int v) {
    Uniform& u = uniforms_[name];
    u.kind = Uniform::Kind::Int;
    u.intValue = v;
    // The name may have held floats before; an Int is read from intValue alone.
    u.values.clear();
}

void ProgramState::setUniformFloat(const std::string& name, float v) {
    Uniform& u = uniforms_[name];
    // Each setter writes the kind together with as many floats as that kind needs. apply() indexes
    // values on the strength of this, without checking the size.
    u.kind = Uniform::Kind::Float;
    u.values.assign(1, v);
}

void ProgramState::setUniformVec2(const std::string& name, const Vec2& v) {
    Uniform& u = uniforms_[name];
    u.kind = Uniform::Kind::Vec2;
    u.values = {v.x, v.y};
}

void ProgramState::setUniformVec4(const std::string& name, const Color4F& v) {
    Uniform& u = uniforms_[name];
    u.kind = Uniform::Kind::Vec4;
    u.values = {v.r, v.g, v.b, v.a};
}

void ProgramState::setUniformFloatArray(const std::string& name, const float* values, int count) {
    Uniform& u = uniforms_[name];
    u.kind = Uniform::Kind::FloatArray;
    // A null pointer or a count of 0 or less stores an empty array: count 3 keeps three floats,
    // count -2 keeps none.
    u.values.assign(values, values + (count > 0 && values ? count : 0));
}

// Uniform values live in the GL program, not in this object. States sharing a program therefore
// overwrite each other's values, and a uniform this state never set keeps whatever was uploaded
// last.
void ProgramState::apply() const {
    // Must come first, because the glUniform calls below act on the program in use.
    program_->use();
    for (const auto& [name, u] : uniforms_) {
        const int location = program_->getUniformLocation(name);
        if (location < 0) continue;  // optimised away or misspelt; GL would ignore it anyway
        switch (u.kind) {
            case Uniform::Kind::Int:
                glUniform1i(location, u.intValue);
                break;
            case Uniform::Kind::Float:
                glUniform1f(location, u.values[0]);
                break;
            case Uniform::Kind::Vec2:
                glUniform2f(location, u.values[0], u.values[1]);
                break;
            case Uniform::Kind::Vec4:
                glUniform4f(location, u.values[0], u.values[1], u.values[2], u.values[3]);
                break;
            case Uniform::Kind::FloatArray:
                // An empty array is skipped, so the program keeps the elements it had. The count
                // passed is in floats, one per array element.
                if (!u.values.empty()) glUniform1fv(location, static_cast<GLsizei>(u.values.size()), u.values.data());
                break;
        }
    }
}

}  // namespace zen
