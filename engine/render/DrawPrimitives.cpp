// DrawPrimitives — debug lines, fans and points with the position + uniform colour program, drawn
// immediately from client memory with the current renderer's projection × model-view matrix.
#include "engine/render/DrawPrimitives.h"

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/render/Program.h"
#include "engine/render/Renderer.h"

namespace zen::draw {

namespace {

// Draws debug shapes at once, one GL draw call each, straight from the caller's points. The public
// functions only pick the primitive type; drawArrays does the work. The colour is shared by all
// callers and stays until the next setColor.
Color4F gColor{1, 1, 1, 1};

// Null or empty input draws nothing and logs nothing.
void drawArrays(GLenum mode, const Vec2* points, int count, float pointSize = 1) {
    if (!points || count <= 0) return;
    Renderer* renderer = Renderer::current();
    Program* program = Program::positionUniformColor();
    if (!renderer || !program) {
        ZLOG_ERROR("DrawPrimitives", "no renderer or program to draw with");
        return;
    }
    program->use();
    const Mat4 mvp = renderer->getProjection() * renderer->getMatrix();
    glUniformMatrix4fv(program->getUniformLocation("u_MVPMatrix"), 1, GL_FALSE, mvp.m);
    glUniform4f(program->getUniformLocation("u_color"), gColor.r, gColor.g, gColor.b, gColor.a);
    const int size = program->getUniformLocation("u_pointSize");
    // The location is -1 when the program has no such uniform.
    if (size >= 0) glUniform1f(size, pointSize);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // With no buffer bound, GL takes the pointer below as a memory address; otherwise it would be
    // an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(Program::kAttribColor);
    glDisableVertexAttribArray(Program::kAttribTexCoord);
    glEnableVertexAttribArray(Program::kAttribPosition);
    glVertexAttribPointer(Program::kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), points);
    glDrawArrays(mode, 0, count);
    renderer->addDrawStats(1, static_cast<unsigned>(count));
    // The GL calls above bypass the renderer, so what it remembers of the GL state no longer
    // holds.
    renderer->invalidateStateCache();
    ZEN_CHECK_GL();
}

}  // namespace

void setColor(const Color4F& color) {
    gColor = color;
}

void lineLoop(const Vec2* points, int count) {
    drawArrays(GL_LINE_LOOP, points, count);
}

void triangleFan(const Vec2* points, int count) {
    drawArrays(GL_TRIANGLE_FAN, points, count);
}

void segment(const Vec2& a, const Vec2& b) {
    // A local array is enough, since glDrawArrays reads client memory before it returns.
    const Vec2 line[2] = {a, b};
    drawArrays(GL_LINES, line, 2);
}

void points(const Vec2* points, int count, float pointSize) {
    drawArrays(GL_POINTS, points, count, pointSize);
}

}  // namespace zen::draw
