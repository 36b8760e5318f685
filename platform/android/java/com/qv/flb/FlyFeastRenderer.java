// Hands the GL surface to the native game each time one is created.
package com.qv.flb;

import android.opengl.GLSurfaceView;

import java.util.Locale;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

public final class FlyFeastRenderer implements GLSurfaceView.Renderer {
    private int width;
    private int height;

    public FlyFeastRenderer(int width, int height) {
        this.width = width;
        this.height = height;
    }

    @Override
    public void onSurfaceCreated(GL10 gl, EGLConfig config) {
        // The first call starts the game; later ones follow a lost GL context.
        FlyFeastNative.nativeInit(width, height, Locale.getDefault().toLanguageTag());
    }

    @Override
    public void onSurfaceChanged(GL10 gl, int w, int h) {
        width = w;
        height = h;
        FlyFeastNative.nativeResize(w, h);
    }

    @Override
    public void onDrawFrame(GL10 gl) {
        FlyFeastNative.nativeRender();
    }
}
